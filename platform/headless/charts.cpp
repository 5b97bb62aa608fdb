// Headless chart scales, notes and move timelines: recorded for tests.
#include "platform/charts.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

#include <map>
#include <string>

namespace {
using headless::detail::Key;
using headless::detail::key_of;

// Filled by the ui setters and read back by the headless getters under the same key; nothing is
// drawn.
std::map<Key, ChartAxes> scales;
std::map<Key, ChartWords> words;
std::map<Key, std::string> notes;
std::map<Key, Timeline> timelines;
std::map<Key, int> marked_rows;
} // namespace

namespace headless::detail {
void reset_charts()
{
    scales.clear();
    words.clear();
    notes.clear();
    timelines.clear();
    marked_rows.clear();
}
} // namespace headless::detail

namespace headless {
const ChartAxes *chart_axes(const Ctrl &graph)
{
    // Null tells axes never set from axes set to default values. The pointer leads into the map,
    // so it is valid until reset_charts, and a later set_chart_axes changes what it shows.
    auto it = scales.find(key_of(graph));
    return it == scales.end() ? nullptr : &it->second;
}
const ChartWords *chart_words(const Ctrl &graph)
{
    auto it = words.find(key_of(graph));
    return it == words.end() ? nullptr : &it->second;
}
// Looking up a graph without a note adds an empty one, so it reads as an empty string.
std::string graph_note(const Ctrl &graph) { return notes[key_of(graph)]; }
const Timeline &timeline(const Ctrl &c) { return timelines[key_of(c)]; }
// A control never marked reads as 0, the same as one marked at lane 0.
int timeline_marker(const Ctrl &c) { return marked_rows[key_of(c)]; }
} // namespace headless

namespace ui {
void set_chart_axes(const Ctrl &graph, const ChartAxes &s) { scales[key_of(graph)] = s; }
void set_chart_words(const Ctrl &graph, const ChartWords &w) { words[key_of(graph)] = w; }
void set_graph_note(const Ctrl &graph, std::string_view text)
{
    notes[key_of(graph)] = std::string(text);
}
void set_timeline(const Ctrl &c, const Timeline &t) { timelines[key_of(c)] = t; }
void set_timeline_marker(const Ctrl &c, int lane) { marked_rows[key_of(c)] = lane; }
} // namespace ui
