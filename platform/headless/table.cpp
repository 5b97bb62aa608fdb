// Headless tables: the source a table shows, whether it follows, and what
// Copy put on the clipboard.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/ui.h"

#include <map>

namespace {
using headless::detail::Key;
using headless::detail::key_of;

// The pointers are borrowed: nothing here copies or frees a source, so each must stay alive while
// its table can still be read. Entries last until overwritten or cleared by reset_tables().
std::map<Key, const TableSource *> sources;
std::map<Key, bool> following;
std::string clipboard_text;
} // namespace

namespace headless::detail {
void reset_tables()
{
    sources.clear();
    following.clear();
    clipboard_text.clear();
}
} // namespace headless::detail

namespace headless {
const TableSource *table_source(const Ctrl &table)
{
    // Looked up with find(), as operator[] would add an entry just for asking. A null result means
    // no source was set, or null was.
    auto it = sources.find(key_of(table));
    return it == sources.end() ? nullptr : it->second;
}

bool table_following(const Ctrl &table)
{
    auto it = following.find(key_of(table));
    // A table with no entry counts as following; only a stored false says otherwise.
    return it == following.end() || it->second;
}

std::vector<std::vector<std::string>> table_rows(const Ctrl &table)
{
    std::vector<std::vector<std::string>> rows;
    const TableSource *s = table_source(table);
    if (!s)
        return rows;
    // Row numbers keep counting past dropped rows: with 3 dropped and 10 appended, rows 3 to 9 are
    // listed.
    for (std::uint64_t r = s->dropped(); r < s->appended(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < s->columns; ++c)
            cells.push_back(s->cell(r, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

const std::string &clipboard() { return clipboard_text; }

void user_sets_following(const Ctrl &table, bool on)
{
    // Stored before fire(), so that code it runs reads the new state.
    following[key_of(table)] = on;
    fire(table);
}
} // namespace headless

namespace ui {
void set_table_source(const Ctrl &table, const TableSource *source)
{
    sources[key_of(table)] = source;
}

// Unlike user_sets_following(), this fires nothing.
void set_table_following(const Ctrl &table, bool on) { following[key_of(table)] = on; }

bool table_following(const Ctrl &table) { return headless::table_following(table); }

// Nothing is ever selected here: every listed row, as the real backend copies them then.
void copy_table_rows(const Ctrl &table)
{
    // Cleared before the source check, so copying a table without a source leaves an empty
    // clipboard, not the previous text.
    clipboard_text.clear();
    const TableSource *s = headless::table_source(table);
    if (!s)
        return;
    for (int c = 0; c < s->columns; ++c) {
        if (c)
            clipboard_text += '\t';
        clipboard_text += s->headers[c];
    }
    clipboard_text += '\n';
    for (const auto &row : headless::table_rows(table)) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                clipboard_text += '\t';
            clipboard_text += row[c];
        }
        clipboard_text += '\n';
    }
}
} // namespace ui
