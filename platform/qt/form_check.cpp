// What start-up checks of a panel that is made only when first needed: its
// form reads as XML and holds a widget of the right class for every role.
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qtb {
const char *class_for(Kind k)
{
    switch (k) {
    case Kind::button:
    case Kind::toggle:
        return "QPushButton";
    case Kind::check:
    case Kind::led:
        return "QCheckBox";
    case Kind::spin:
        return "QSpinBox";
    case Kind::choice:
        return "QComboBox";
    case Kind::line:
    case Kind::number:
        return "QLineEdit";
    case Kind::text:
        return "QLabel";
    case Kind::progress:
        return "QProgressBar";
    case Kind::graph:
    case Kind::timer:
    case Kind::timeline:
    case Kind::area:
        return "QWidget";
    case Kind::table:
        return "QTableView";
    case Kind::page:
        return "QTextBrowser";
    }
    return "QWidget";
}

namespace {
// The value of the attribute whose ` name="` is `key`, inside one tag; empty
// when the tag has none.
std::string_view attribute(std::string_view tag, std::string_view key)
{
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::size_t from = at + key.size();
    const std::size_t to = tag.find('"', from);
    return to == std::string_view::npos ? std::string_view() : tag.substr(from, to - from);
}

struct WidgetTag {
    std::string_view name;
    std::string_view cls;
};

// The name and class of every widget tag, in the form's order; false when the
// form ends inside one.
bool widget_tags(std::string_view form, std::vector<WidgetTag> &tags)
{
    constexpr std::string_view open = "<widget ";
    for (std::size_t at = form.find(open); at != std::string_view::npos;
         at = form.find(open, at + 1)) {
        const std::size_t end = form.find('>', at);
        if (end == std::string_view::npos)
            return false;
        const std::string_view tag = form.substr(at, end - at);
        tags.push_back({attribute(tag, " name=\""), attribute(tag, " class=\"")});
    }
    return true;
}

std::string_view view_of(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
} // namespace

std::vector<std::string> form_problems(const QByteArray &form, Panel p)
{
    // A scan of the widget tags, not a full parse: the start checks every
    // form, and the loader reads each whole when its panel is made. Plain
    // byte views keep it well under a millisecond for all of them.
    const std::string_view text = view_of(form);
    if (text.find("<ui") == std::string_view::npos)
        return {"the form is no Designer form"};
    std::vector<WidgetTag> tags;
    tags.reserve(256);
    if (!widget_tags(text, tags))
        return {"the form ends inside a widget tag"};
    if (tags.empty())
        return {"the form holds no widget"};
    // Sorted by name, a later tag of the same name after an earlier one: the
    // last one counts.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const WidgetTag &a, const WidgetTag &b) { return a.name < b.name; });
    std::vector<std::string> problems;
    for (const Ctrl &role : qt_app::all_controls()) {
        if (role.panel != p)
            continue;
        const char *cls = class_for(role.kind);
        auto after = std::upper_bound(
            tags.begin(), tags.end(), role.name,
            [](std::string_view name, const WidgetTag &t) { return name < t.name; });
        if (after == tags.begin() || std::prev(after)->name != role.name)
            problems.push_back("no " + std::string(cls) + " named \"" + std::string(role.name) +
                               "\"");
        // The form names the widget's exact class; any class is a QWidget.
        else if (std::prev(after)->cls != cls && std::string_view(cls) != "QWidget")
            problems.push_back("widget \"" + std::string(role.name) + "\" is a " +
                               std::string(std::prev(after)->cls) + ", not a " + cls);
    }
    return problems;
}

bool form_has_menu_bar(const QByteArray &form)
{
    std::vector<WidgetTag> tags;
    if (!widget_tags(view_of(form), tags))
        return false;
    return std::any_of(tags.begin(), tags.end(), [](const WidgetTag &t) {
        return t.name == "menu_bar" && t.cls == "QMenuBar";
    });
}

std::vector<std::string> missing_items(const QByteArray &form, Bar b)
{
    std::vector<std::string> missing;
    for (const Item &role : qt_app::all_items()) {
        if (role.bar != b)
            continue;
        const std::string name(role.name);
        if (!form.contains(QByteArray("<action name=\"") + name.c_str() + "\""))
            missing.push_back(name);
    }
    return missing;
}
} // namespace qtb
