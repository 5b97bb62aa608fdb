// How the seam knows a control: the panel the program loaded it on and its
// objectName in that panel's form, with the kind of widget it is. The program
// names its panels, bars and controls; it hands the seam their forms at start.
#pragma once

#include <span>
#include <string_view>

// A panel and a menu bar are numbers the program gives its forms, counted
// from 0 in the order of the lists it hands to ui::init.
enum class Panel : int;
enum class Bar : int;
// What the seam answers when no panel of the program is meant.
inline constexpr Panel no_panel = static_cast<Panel>(-1);

// What kind of widget a control is; the backend reads and writes each kind
// in its own way (a button's value is its checked state, and so on).
enum class Kind {
    button,   // QPushButton, push (commit = clicked)
    toggle,   // QPushButton, checkable two-state button
    check,    // QCheckBox
    led,      // read-only indicator (QCheckBox that takes no input)
    spin,     // QSpinBox numeric input (commit = end of edit)
    choice,   // QComboBox (value = index + dynamic property valueBase)
    line,     // QLineEdit text input (commit = Return)
    text,     // QLabel text display
    number,   // QLineEdit read-only numeric display
    progress, // QProgressBar
    graph,    // QWidget placeholder that holds a chart
    timer,    // QWidget placeholder that carries a timer's interval/enabled
    timeline, // QWidget placeholder that holds a timeline of spans
    area,     // any widget used only for its geometry (link hot spot)
    table,    // QTableView over rows the program keeps (ui::set_table_source)
    page      // QTextBrowser showing a local HTML file (its text: the file's full path)
};

struct Ctrl {
    Panel panel;
    std::string_view name;
    Kind kind;
    constexpr bool operator==(const Ctrl &o) const { return panel == o.panel && name == o.name; }
};

struct Item {
    Bar bar;
    std::string_view name;
    constexpr bool operator==(const Item &o) const { return bar == o.bar && name == o.name; }
};

namespace ui {
// What a panel is to the user, which decides how its window shows.
enum class PanelKind {
    main,   // the first window: made and shown at start, owning the dialogs
    work,   // another window a user works in
    dialog, // opened from a working window, over it
    notice, // a dialog the program raises by itself, where no edit of the user's goes on
};

struct PanelForm {
    std::string_view form; // "<form>.ui" in "Gyrovan.uir"
    PanelKind kind;
};

struct BarForm {
    std::string_view form;
    Panel panel; // the panel that carries it
};

// Everything the program addresses: its panels (indexed by Panel), its menu
// bars (indexed by Bar), and every control and menu item on them, once; and
// the files of fixed names it writes (they go to the user's data folder when
// the program directory cannot be written), with the one file it only reads
// that a user may bring in that folder instead (files::set_placement).
struct Forms {
    std::span<const PanelForm> panels;
    std::span<const BarForm> bars;
    std::span<const Ctrl> controls;
    std::span<const Item> items;
    std::span<const std::string_view> written_files;
    std::string_view user_file;
};
} // namespace ui
