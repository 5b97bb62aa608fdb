// Loading panels and menu bars from their forms, binding every role to its widget.
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"
#include "platform/version.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QUiLoader>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {
constexpr std::array<const char *, std::size_t(Panel::count)> panel_forms{
    "main",           "stepper",       "dc",       "about",        "link_failed",
    "direct_command", "documentation", "download", "line_monitor", "user_guide",
};
constexpr std::array<const char *, 3> bar_forms{"main_menu", "stepper_menu", "dc_menu"};

std::array<QWidget *, std::size_t(Panel::count)> panels{};
// Checked at start, made when first needed; the writes kept for each meanwhile.
std::array<bool, std::size_t(Panel::count)> waiting{};
std::array<std::vector<std::function<void()>>, std::size_t(Panel::count)> kept_writes;
// A panel that is written to again and again but never needed is made
// rather than keep an ever longer list.
constexpr std::size_t most_kept_writes = 4096;
std::array<QMenuBar *, 3> bars{};
// A bar whose panel is not made yet is checked at start and made with its
// panel; what the program does to its items meanwhile is kept, in order.
std::array<bool, 3> bar_waiting{};
std::array<std::vector<std::function<void()>>, 3> kept_bar_writes;
QString form_root = QStringLiteral(":/");

std::size_t index(Panel p) { return static_cast<std::size_t>(p); }
std::size_t index(Bar b) { return static_cast<std::size_t>(b); }
bool build_bar(Bar b);

// A form's text, or nothing when the resource does not hold it.
std::optional<QByteArray> read_form(const char *name)
{
    QFile file(form_root + QString::fromLatin1(name) + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QWidget *load_form(const char *name, QWidget *parent)
{
    // The forms hold standard widgets only. A loader looks for Designer
    // plugins in the library paths and loads every one it finds (one of them
    // brings the whole Qt Quick stack); with no paths while it is made, none is.
    static QUiLoader *loader = [] {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        auto *made = new QUiLoader;
        QCoreApplication::setLibraryPaths(paths);
        return made;
    }();
    QFile file(form_root + QString::fromLatin1(name) + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return loader->load(&file, parent);
}

// Gives each kind the behaviour the program expects of it.
void prepare(qtb::Control &c)
{
    QWidget *w = c.widget;
    switch (c.ctrl.kind) {
    case Kind::toggle:
        // Level groups are shown by the program (all off, then one on); a
        // toolkit-exclusive group would refuse to switch its checked one off.
        static_cast<QPushButton *>(w)->setCheckable(true);
        static_cast<QPushButton *>(w)->setAutoExclusive(false);
        QObject::connect(static_cast<QPushButton *>(w), &QAbstractButton::toggled, w,
                         [w](bool on) { qtb::mark_chosen(w, on); });
        qtb::mark_chosen(w, static_cast<QPushButton *>(w)->isChecked());
        break;
    case Kind::led:
        // An indicator: no clicks, no focus, but its checked state stays readable
        // (also by assistive tools). An assistive tool's Toggle or Press flips
        // it without a click: that is undone at once, as only the program sets
        // it (its own changes raise no signal).
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::toggled, w,
                         [w](bool on) {
                             auto *b = static_cast<QAbstractButton *>(w);
                             QSignalBlocker quiet(b);
                             b->setChecked(!on);
                         });
        break;
    case Kind::spin:
        // One commit per finished edit, not one per keystroke.
        static_cast<QSpinBox *>(w)->setKeyboardTracking(false);
        break;
    case Kind::choice:
        c.value_base = w->property("valueBase").toInt();
        break;
    case Kind::number:
        static_cast<QLineEdit *>(w)->setReadOnly(true);
        break;
    case Kind::graph:
        qtb::make_graph(c);
        break;
    case Kind::timer:
        qtb::make_timer(c);
        break;
    case Kind::table:
        qtb::make_table(c);
        break;
    case Kind::timeline:
        qtb::make_timeline(c);
        break;
    default:
        break;
    }
    qtb::connect_commit(c);
}

bool has_graph(Panel p)
{
    for (const Ctrl &role : qt_app::all_controls())
        if (role.panel == p && role.kind == Kind::graph)
            return true;
    return false;
}

bool bind_panel(Panel p, QWidget *root)
{
    bool complete = true;
    for (const Ctrl &role : qt_app::all_controls()) {
        if (role.panel != p)
            continue;
        const QString name = QString::fromLatin1(role.name.data(), qsizetype(role.name.size()));
        const char *cls = qtb::class_for(role.kind);
        QWidget *w = root->findChild<QWidget *>(name);
        if (!w || !w->inherits(cls)) {
            qtb::complain(std::string("panel ") + panel_forms[index(p)] + ": " +
                          (w ? "widget \"" + name.toStdString() + "\" is a " +
                                   w->metaObject()->className() + ", not a " + cls
                             : "no " + std::string(cls) + " named \"" + name.toStdString() + "\""));
            complete = false;
            continue;
        }
        qtb::Control *c = qtb::control(role);
        c->widget = w;
        prepare(*c);
    }
    return complete;
}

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

// The panels a user works in; the others are dialogs that one of these opens.
bool is_main_level(Panel p) { return p == Panel::main || p == Panel::stepper || p == Panel::dc; }

// Centres a dialog over its owner, within the owner's screen.
void centre_over(QWidget *dialog, QWidget *owner)
{
    // at the size it will show at
    dialog->ensurePolished();
    if (QLayout *layout = dialog->layout())
        layout->activate();
    const QSize size = dialog->frameGeometry().size().expandedTo(dialog->size());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(owner->frameGeometry().center());
    if (const QScreen *screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(
            std::max(room.left(), std::min(place.left(), room.x() + room.width() - size.width())));
        place.moveTop(
            std::max(room.top(), std::min(place.top(), room.y() + room.height() - size.height())));
    }
    dialog->move(place.topLeft());
}
} // namespace

namespace qt_app {
void set_form_root(const std::string &folder)
{
    form_root = QString::fromStdString(folder);
    if (!form_root.endsWith(QLatin1Char('/')))
        form_root += QLatin1Char('/');
}

QWidget *panel_widget(Panel p)
{
    if (p >= Panel::count)
        return nullptr;
    qtb::make_panel(p);
    return panels[index(p)];
}
QMenuBar *bar_widget(Bar b)
{
    if (b >= Bar::count)
        return nullptr;
    if (bar_waiting[index(b)])
        qtb::make_panel(qtb::panel_of_bar(b));
    return bars[index(b)];
}
} // namespace qt_app

namespace qtb {
QWidget *panel(Panel p) { return qt_app::panel_widget(p); }
QMenuBar *bar(Bar b) { return qt_app::bar_widget(b); }

Panel panel_of_window(const QWindow *window)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i] && panels[i]->windowHandle() == window)
            return static_cast<Panel>(i);
    return Panel::count;
}

Panel panel_of_widget(const QWidget *widget)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i] && panels[i] == widget)
            return static_cast<Panel>(i);
    return Panel::count;
}

QWidget *opener()
{
    // The active window, or the window that owns it (a message box, another
    // dialog), up to the first panel a user works in.
    for (QWidget *w = QApplication::activeWindow(); w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const Panel p = panel_of_widget(w);
        if (p < Panel::count && is_main_level(p))
            return w;
    }
    for (Panel p : {Panel::stepper, Panel::dc, Panel::main})
        if (panels[index(p)] && panels[index(p)]->isVisible())
            return panels[index(p)];
    return panels[index(Panel::main)];
}

Panel panel_of_bar(Bar b)
{
    switch (b) {
    case Bar::stepper:
        return Panel::stepper;
    case Bar::dc:
        return Panel::dc;
    default:
        return Panel::main;
    }
}
} // namespace qtb

namespace qtb {
bool make_panel(Panel p)
{
    if (p >= Panel::count)
        return false;
    if (!waiting[index(p)])
        return panels[index(p)] != nullptr;
    waiting[index(p)] = false;
    QWidget *w = load_form(panel_forms[index(p)], nullptr);
    if (!w) {
        qtb::complain(std::string("cannot load the panel \"") + panel_forms[index(p)] + "\"");
        return false;
    }
    // Dialogs belong to a panel: no taskbar entry of their own, above it and
    // going with it. Until one is opened from elsewhere, the main panel owns it.
    if (!is_main_level(p) && panels[index(Panel::main)])
        w->setParent(panels[index(Panel::main)], Qt::Dialog);
    if (p == Panel::main)
        w->setWindowTitle(QStringLiteral("Gyrovan ") + QString::fromLatin1(VERSION_TEXT));
    w->hide();
    panels[index(p)] = w;
    // A menu bar loaded before its panel was made goes in now, one checked
    // at start is made now, with what the program did to its items meanwhile.
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (qtb::panel_of_bar(static_cast<Bar>(b)) != p)
            continue;
        if (bars[b])
            install_bar(w, bars[b]);
        if (!bar_waiting[b])
            continue;
        bar_waiting[b] = false;
        build_bar(static_cast<Bar>(b));
        const std::vector<std::function<void()>> bar_writes = std::move(kept_bar_writes[b]);
        kept_bar_writes[b].clear();
        for (const auto &write : bar_writes)
            write();
    }
    const bool bound = bind_panel(p, w);
    // What the program wrote meanwhile, in its order.
    const std::vector<std::function<void()>> writes = std::move(kept_writes[index(p)]);
    kept_writes[index(p)].clear();
    for (const auto &write : writes)
        write();
    return bound;
}

bool defer(const Ctrl &c, std::function<void()> write)
{
    if (c.panel >= Panel::count || !waiting[index(c.panel)])
        return false;
    auto &writes = kept_writes[index(c.panel)];
    if (writes.size() >= most_kept_writes) {
        make_panel(c.panel);
        return false;
    }
    writes.push_back(std::move(write));
    return true;
}

bool defer(Bar b, std::function<void()> write)
{
    if (b >= Bar::count || !bar_waiting[index(b)])
        return false;
    auto &writes = kept_bar_writes[index(b)];
    if (writes.size() >= most_kept_writes) {
        make_panel(panel_of_bar(b));
        return false;
    }
    writes.push_back(std::move(write));
    return true;
}

BoundItem *made_item(const Item &i)
{
    if (i.bar < Bar::count && bar_waiting[index(i.bar)])
        make_panel(panel_of_bar(i.bar));
    return bound_item(i);
}
} // namespace qtb

bool ui::load_panel(Panel p)
{
    if (p >= Panel::count)
        return false;
    if (panels[index(p)] || waiting[index(p)])
        return true;
    const auto form = read_form(panel_forms[index(p)]);
    if (!form) {
        qtb::complain(std::string("cannot load the panel \"") + panel_forms[index(p)] + "\"");
        return false;
    }
    const std::vector<std::string> problems = qtb::form_problems(*form, p);
    for (const std::string &problem : problems)
        qtb::complain(std::string("panel ") + panel_forms[index(p)] + ": " + problem);
    if (!problems.empty())
        return false;
    // A panel with charts needs the chart module, loaded when a chart is
    // first made; here it only has to be there.
    if (has_graph(p) && !qtb::chart_module_present()) {
        qtb::complain("cannot find " + qtb::chart_module_path());
        return false;
    }
    // The main panel shows at once; the others are made when first needed,
    // which keeps the time to the first window and the memory of a start low.
    waiting[index(p)] = true;
    if (p == Panel::main)
        return qtb::make_panel(p);
    return true;
}

namespace {
// Loads bar `b` into its panel (or keeps it for the panel not made yet) and
// binds its items; false when the form is missing or lacks an item.
bool build_bar(Bar b)
{
    QWidget *panel = panels[index(qtb::panel_of_bar(b))];
    QWidget *form = load_form(bar_forms[index(b)], nullptr);
    QMenuBar *bar = form ? take_menu_bar(form) : nullptr;
    delete form;
    if (!bar) {
        qtb::complain(std::string("cannot load the menu bar \"") + bar_forms[index(b)] + "\"");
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
            qtb::complain(std::string("menu bar ") + bar_forms[index(b)] + ": no item named \"" +
                          name.toStdString() + "\"");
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

bool ui::load_bar(Bar b)
{
    if (b >= Bar::count)
        return false;
    const Panel carrier = qtb::panel_of_bar(b);
    if (panels[index(carrier)])
        return build_bar(b);
    if (!waiting[index(carrier)]) {
        qtb::complain(std::string("menu bar \"") + bar_forms[index(b)] + "\" has no panel");
        return false;
    }
    // Its panel is made when first needed, and the bar with it; the start
    // checks the form now, as it does the panel's.
    const auto form = read_form(bar_forms[index(b)]);
    if (!form || !qtb::form_has_menu_bar(*form)) {
        qtb::complain(std::string("cannot load the menu bar \"") + bar_forms[index(b)] + "\"");
        return false;
    }
    const std::vector<std::string> missing = qtb::missing_items(*form, b);
    for (const std::string &name : missing)
        qtb::complain(std::string("menu bar ") + bar_forms[index(b)] + ": no item named \"" + name +
                      "\"");
    bar_waiting[index(b)] = true;
    return missing.empty();
}

namespace {
// A dialog opens over the panel it was opened from, which owns it.
void place_dialog(Panel p, QWidget *w)
{
    if (is_main_level(p) || w->isVisible())
        return;
    QWidget *owner = qtb::opener();
    if (owner && owner != w && w->parentWidget() != owner)
        w->setParent(owner, Qt::Dialog);
    if (owner && owner != w)
        centre_over(w, owner);
}
} // namespace

void ui::display_panel(Panel p)
{
    if (QWidget *w = qtb::panel(p)) {
        place_dialog(p, w);
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void ui::display_panel_inactive(Panel p)
{
    QWidget *w = qtb::panel(p);
    if (!w || w->isVisible())
        return;
    place_dialog(p, w);
    qtb::show_without_focus(w);
}

void ui::paint_now(Panel p)
{
    QWidget *w = p < Panel::count ? panels[index(p)] : nullptr;
    if (!w || !w->isVisible())
        return;
    struct Watch : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !painted) {
                painted = true;
                // the wait looks again now, not at its deadline
                qtb::wake_waits();
            }
            return false;
        }
    } watch;
    w->installEventFilter(&watch);
    // As a callback: what the wait lets through (a close request, an
    // accessibility action) is held until it is over. A display that never
    // paints is waited for 2 s at most.
    dispatch::run([&watch] {
        qtb::wait_until(clk::now() + 2.0, [&watch] { return watch.painted; });
    });
    w->removeEventFilter(&watch);
    qtb::apply_cursor();
}

void ui::hide_panel(Panel p)
{
    // one not made yet is hidden already
    if (p < Panel::count && panels[index(p)])
        panels[index(p)]->hide();
}

bool ui::panel_visible(Panel p)
{
    QWidget *w = p < Panel::count ? panels[index(p)] : nullptr;
    return w && w->isVisible();
}

Panel ui::active_panel()
{
    QWidget *active = QApplication::activeWindow();
    return active ? qtb::panel_of_widget(active) : Panel::count;
}

namespace {
std::array<bool, 3> bars_dimmed{};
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

// A dimmed bar keeps its stop items (Close panel, Disconnect, Exit) usable:
// every other item, and every menu without a usable item, is dimmed.
void ui::set_bar_dimmed(Bar b, bool dimmed)
{
    if (b >= Bar::count)
        return;
    bars_dimmed[index(b)] = dimmed;
    if (qtb::defer(b, [b, dimmed] { ui::set_bar_dimmed(b, dimmed); }))
        return;
    if (QMenuBar *bar = qtb::bar(b))
        for (QAction *a : bar->actions())
            dim_action(a, dimmed);
}

bool ui::bar_dimmed(Bar b) { return b < Bar::count && bars_dimmed[index(b)]; }

void ui::keep_usable_in_dimmed_bar(const Item &i)
{
    if (qtb::defer(i.bar, [i] { ui::keep_usable_in_dimmed_bar(i); }))
        return;
    if (qtb::BoundItem *bound = qtb::bound_item(i); bound && bound->action)
        bound->action->setProperty(usable_when_dimmed, true);
}

void ui::set_checked(const Item &i, bool checked)
{
    if (qtb::defer(i.bar, [i, checked] { ui::set_checked(i, checked); }))
        return;
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound || !bound->action)
        return;
    QSignalBlocker quiet(bound->action);
    bound->action->setCheckable(true);
    bound->action->setChecked(checked);
}

void ui::set_tooltip(const Item &i, std::string_view text)
{
    if (qtb::defer(i.bar, [i, kept = std::string(text)] { ui::set_tooltip(i, kept); }))
        return;
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound || !bound->action)
        return;
    bound->action->setToolTip(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // Menus show their items' tooltips only when asked to.
    for (QObject *o : bound->action->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            menu->setToolTipsVisible(true);
}

void ui::set_dimmed(const Item &i, bool dimmed)
{
    if (qtb::defer(i.bar, [i, dimmed] { ui::set_dimmed(i, dimmed); }))
        return;
    qtb::BoundItem *bound = qtb::bound_item(i);
    if (!bound || !bound->action)
        return;
    QAction *a = bound->action;
    // Under a dimmed bar the item stays off; undimming the bar brings back
    // what the program asked for meanwhile.
    if (ui::bar_dimmed(i.bar) && !a->property(usable_when_dimmed).toBool()) {
        a->setProperty(dimmed_by_bar, !dimmed);
        a->setEnabled(false);
        return;
    }
    a->setEnabled(!dimmed);
}

bool ui::dimmed(const Item &i)
{
    qtb::BoundItem *bound = qtb::made_item(i);
    return bound && bound->action && !bound->action->isEnabled();
}

bool ui::checked(const Item &i)
{
    qtb::BoundItem *bound = qtb::made_item(i);
    return bound && bound->action && bound->action->isChecked();
}

void ui::bind(const Item &i, MenuCallback cb)
{
    if (qtb::BoundItem *bound = qtb::bound_item(i))
        bound->callback = cb;
}
