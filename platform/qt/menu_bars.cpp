// The menu bars: loaded from their forms into the panels that carry them,
// their items bound, dimmed and marked as the program asks.
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {
std::vector<QMenuBar *> bars;
// A bar whose panel is not made yet is checked at start and made with its
// panel; what the program does to it meanwhile is in the records.
std::vector<bool> bar_waiting;
std::vector<bool> bars_dimmed;

std::size_t index(Bar b) { return static_cast<std::size_t>(b); }
std::string form_of(Bar b) { return qtb::form_name(b); }

// The menu bar form is a window around the bar; its actions belong to that
// window, so they move to the bar before the window goes.
QMenuBar *take_menu_bar(QWidget *form)
{
    auto *bar = form->findChild<QMenuBar *>(QStringLiteral("menu_bar"));
    if (!bar)
        return nullptr;
    for (QAction *a : form->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        a->setParent(bar);
    bar->setParent(nullptr);
    return bar;
}

void install_bar(QWidget *panel, QMenuBar *bar)
{
    if (QLayout *layout = panel->layout()) {
        layout->setMenuBar(bar);
        return;
    }
    // A panel without a layout gets the bar across its top.
    bar->setParent(panel);
    bar->setGeometry(0, 0, panel->width(), bar->sizeHint().height());
    bar->show();
}

// Loads bar `b` into its panel (or keeps it for the panel not made yet) and
// binds its items; false when the form is missing or lacks an item.
bool build_bar(Bar b)
{
    QWidget *panel = qtb::made_panel(qtb::panel_of_bar(b));
    QWidget *form = qtb::load_form(form_of(b), nullptr);
    QMenuBar *bar = form ? take_menu_bar(form) : nullptr;
    delete form;
    if (!bar) {
        qtb::complain("cannot load the menu bar \"" + form_of(b) + "\"");
        return false;
    }
    bars[index(b)] = bar;
    // A panel still waiting to be made takes its bar when it is.
    if (panel)
        install_bar(panel, bar);

    bool complete = true;
    for (const Item &role : qt_app::all_items()) {
        if (role.bar != b)
            continue;
        const QString name = QString::fromLatin1(role.name.data(), qsizetype(role.name.size()));
        auto *a = bar->findChild<QAction *>(name);
        if (!a) {
            qtb::complain("menu bar " + form_of(b) + ": no item named \"" + name.toStdString() +
                          "\"");
            complete = false;
            continue;
        }
        qtb::BoundItem *bound = qtb::bound_item(role);
        bound->action = a;
        const Panel carrier = qtb::panel_of_bar(b);
        QObject::connect(a, &QAction::triggered, a, [bound, carrier](bool checked) {
            // Check marks belong to the program: undo the toolkit's own toggle,
            // so a callback reads the mark as it was before the selection.
            if (bound->action->isCheckable()) {
                QSignalBlocker quiet(bound->action);
                bound->action->setChecked(!checked);
            }
            dispatch::record_choice(bound->item);
            if (!bound->callback)
                return;
            MenuCallback cb = bound->callback;
            if (!dispatch::busy()) {
                dispatch::run([cb, carrier] { cb(carrier); });
                return;
            }
            // Chosen while a callback ran (a shortcut, an accessibility
            // action): it runs afterwards unless its bar was dimmed meanwhile.
            dispatch::hold([bound, cb, carrier] {
                if (bound->action->isEnabled())
                    cb(carrier);
            });
        });
    }
    return complete;
}
} // namespace

namespace qt_app {
QMenuBar *bar_widget(Bar b)
{
    if (!qtb::known(b))
        return nullptr;
    if (bar_waiting[index(b)])
        qtb::make_panel(qtb::panel_of_bar(b));
    return bars[index(b)];
}
} // namespace qt_app

namespace {
void reflect_records(Bar b);
} // namespace

namespace qtb {
void size_bars(std::size_t count)
{
    bars.resize(std::max(bars.size(), count), nullptr);
    bar_waiting.resize(bars.size(), false);
    bars_dimmed.resize(bars.size(), false);
}

QMenuBar *bar(Bar b) { return qt_app::bar_widget(b); }

Panel panel_of_bar(Bar b) { return known(b) ? forms().bars[index(b)].panel : no_panel; }

void install_bars_of(Panel p, QWidget *w)
{
    // A menu bar loaded before its panel was made goes in now, one checked
    // at start is made now, with what the program did to it meanwhile.
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (qtb::panel_of_bar(static_cast<Bar>(b)) != p)
            continue;
        if (bars[b])
            install_bar(w, bars[b]);
        if (!bar_waiting[b])
            continue;
        bar_waiting[b] = false;
        build_bar(static_cast<Bar>(b));
        reflect_records(static_cast<Bar>(b));
    }
}

BoundItem *made_item(const Item &i)
{
    if (known(i.bar) && bar_waiting[index(i.bar)])
        make_panel(panel_of_bar(i.bar));
    return bound_item(i);
}
} // namespace qtb

bool ui::load_bar(Bar b)
{
    if (!qtb::known(b))
        return false;
    const Panel carrier = qtb::panel_of_bar(b);
    if (!qtb::known(carrier))
        return false;
    if (qtb::panel_made(carrier)) {
        const bool complete = build_bar(b);
        reflect_records(b);
        if (QMenuBar *made = bars[index(b)])
            qtb::describe_panel(made);
        return complete;
    }
    if (!qtb::panel_waiting(carrier)) {
        qtb::complain("menu bar \"" + form_of(b) + "\" has no panel");
        return false;
    }
    // Its panel is made when first needed, and the bar with it; the start
    // checks the form now, as it does the panel's.
    const auto form = qtb::read_form(form_of(b));
    if (!form || !qtb::form_has_menu_bar(*form)) {
        qtb::complain("cannot load the menu bar \"" + form_of(b) + "\"");
        return false;
    }
    const std::vector<std::string> missing = qtb::missing_items(*form, b);
    for (const std::string &name : missing)
        qtb::complain("menu bar " + form_of(b) + ": no item named \"" + name + "\"");
    bar_waiting[index(b)] = true;
    return missing.empty();
}

namespace {
// Set on an action the bar's dimming switched off, so undimming gives back
// only what it took (an item the program dimmed stays dimmed).
constexpr const char *dimmed_by_bar = "gyrovanDimmedByBar";
constexpr const char *usable_when_dimmed = "gyrovanUsableInDimmedBar";

bool usable_inside(const QAction *a)
{
    if (a->property(usable_when_dimmed).toBool())
        return true;
    if (const QMenu *menu = a->menu())
        for (const QAction *child : menu->actions())
            if (usable_inside(child))
                return true;
    return false;
}

void dim_action(QAction *a, bool dimmed)
{
    if (a->isSeparator())
        return;
    // A menu that holds a usable item stays open to reach it; its other
    // items are dimmed one by one.
    if (usable_inside(a)) {
        if (QMenu *menu = a->menu())
            for (QAction *child : menu->actions())
                dim_action(child, dimmed);
        return;
    }
    if (dimmed && a->isEnabled()) {
        a->setEnabled(false);
        a->setProperty(dimmed_by_bar, true);
    } else if (!dimmed && a->property(dimmed_by_bar).toBool()) {
        a->setProperty(dimmed_by_bar, false);
        a->setEnabled(true);
    }
    // Shortcuts of a menu's items work while the menu's title is dimmed, so
    // the items themselves are dimmed as well.
    if (QMenu *menu = a->menu())
        for (QAction *child : menu->actions())
            dim_action(child, dimmed);
}
} // namespace

namespace {
// The bar, once made; nullptr while it waits for its panel.
QMenuBar *made_bar(Bar b) { return bar_waiting[index(b)] ? nullptr : bars[index(b)]; }

void show_checked(QAction *a, bool checked)
{
    QSignalBlocker quiet(a);
    a->setCheckable(true);
    a->setChecked(checked);
}

void show_tooltip(QAction *a, const std::string &text)
{
    a->setToolTip(QString::fromStdString(text));
    // Menus show their items' tooltips only when asked to.
    for (QObject *o : a->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            menu->setToolTipsVisible(true);
}

void show_dimmed(const Item &i, QAction *a, bool dimmed)
{
    // Under a dimmed bar the item stays off; undimming the bar brings back
    // what the program asked for meanwhile.
    if (ui::bar_dimmed(i.bar) && !a->property(usable_when_dimmed).toBool()) {
        a->setProperty(dimmed_by_bar, !dimmed);
        a->setEnabled(false);
        return;
    }
    a->setEnabled(!dimmed);
}

// A bar just made shows what the program did to it and its items before.
void reflect_records(Bar b)
{
    for (const Item &role : qt_app::all_items()) {
        if (role.bar != b)
            continue;
        qtb::BoundItem *bound = qtb::bound_item(role);
        if (!bound || !bound->action)
            continue;
        const control_state::ItemRecord &r = bound->record;
        if (r.usable_in_dimmed_bar)
            bound->action->setProperty(usable_when_dimmed, true);
        if (r.checked)
            show_checked(bound->action, *r.checked);
        if (r.tooltip)
            show_tooltip(bound->action, *r.tooltip);
        if (r.dimmed)
            bound->action->setEnabled(!*r.dimmed);
    }
    if (bars_dimmed[index(b)] && bars[index(b)])
        for (QAction *a : bars[index(b)]->actions())
            dim_action(a, true);
}
} // namespace

// A dimmed bar keeps its stop items (Close panel, Disconnect, Exit) usable:
// every other item, and every menu without a usable item, is dimmed.
void ui::set_bar_dimmed(Bar b, bool dimmed)
{
    if (!qtb::known(b))
        return;
    bars_dimmed[index(b)] = dimmed;
    if (QMenuBar *bar = made_bar(b))
        for (QAction *a : bar->actions())
            dim_action(a, dimmed);
}

bool ui::bar_dimmed(Bar b) { return qtb::known(b) && bars_dimmed[index(b)]; }

void ui::keep_usable_in_dimmed_bar(const Item &i)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return;
    bound->record.usable_in_dimmed_bar = true;
    if (bound->action)
        bound->action->setProperty(usable_when_dimmed, true);
}

void ui::set_checked(const Item &i, bool checked)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return;
    bound->record.checked = checked;
    if (bound->action)
        show_checked(bound->action, checked);
}

void ui::set_tooltip(const Item &i, std::string_view text)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return;
    bound->record.tooltip = std::string(text);
    if (bound->action)
        show_tooltip(bound->action, *bound->record.tooltip);
}

void ui::set_dimmed(const Item &i, bool dimmed)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return;
    bound->record.dimmed = dimmed;
    if (bound->action)
        show_dimmed(i, bound->action, dimmed);
}

// An item of a bar not made yet answers from its form and its record, as
// the action made now would; a read never makes a bar.
bool ui::dimmed(const Item &i)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return false;
    if (bound->action)
        return !bound->action->isEnabled();
    if (ui::bar_dimmed(i.bar) && !bound->record.usable_in_dimmed_bar)
        return true;
    return bound->record.dimmed.value_or(qtb::start_of(i).dimmed);
}

bool ui::checked(const Item &i)
{
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound)
        return false;
    if (bound->action)
        return bound->action->isChecked();
    // a check mark the program gave makes the item take one
    if (bound->record.checked)
        return *bound->record.checked;
    const control_state::Start &start = qtb::start_of(i);
    return start.checkable && start.value != 0;
}

void ui::bind(const Item &i, MenuCallback cb)
{
    if (qtb::BoundItem *bound = qtb::bound_item(i))
        bound->callback = cb;
}
