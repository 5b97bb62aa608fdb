// The panels: checked at start, made when first needed, shown, placed and
// hidden; the program's forms and what each panel is to the user.
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"
#include "platform/version.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
ui::Forms program_forms;

std::vector<QWidget *> panels;
// Checked at start, made when first needed; what the program wrote to each
// meanwhile is in its controls' records.
std::vector<bool> waiting;
// The control the program last gave the focus to on each panel not made yet.
std::vector<qtb::Control *> kept_focus;
// Each panel's title as its form or the start gave it, and the note after it.
std::vector<QString> base_titles;
std::vector<QString> title_notes;

std::size_t index(Panel p) { return static_cast<std::size_t>(p); }

std::string form_of(Panel p) { return qtb::form_name(p); }

// The panels a user works in; the others are dialogs that one of these opens.
bool is_main_level(Panel p)
{
    const ui::PanelKind kind = qtb::kind_of(p);
    return kind == ui::PanelKind::main || kind == ui::PanelKind::work;
}

// The first window, which owns the dialogs until another opens one.
QWidget *main_window()
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (program_forms.panels[i].kind == ui::PanelKind::main)
            return panels[i];
    return nullptr;
}

// The title and, after a dash, the note the program put there.
void show_title(Panel p, QWidget *w)
{
    const QString &note = title_notes[index(p)];
    w->setWindowTitle(note.isEmpty() ? base_titles[index(p)]
                                     : base_titles[index(p)] + QStringLiteral(" — ") + note);
}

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
QWidget *panel_widget(Panel p)
{
    if (!qtb::known(p))
        return nullptr;
    qtb::make_panel(p);
    return panels[index(p)];
}
} // namespace qt_app

namespace qtb {
const ui::Forms &forms() { return program_forms; }

void set_forms(const ui::Forms &forms)
{
    program_forms = forms;
    // a second start keeps what the first made
    panels.resize(std::max(panels.size(), forms.panels.size()), nullptr);
    waiting.resize(panels.size(), false);
    kept_focus.resize(panels.size(), nullptr);
    base_titles.resize(panels.size());
    title_notes.resize(panels.size());
    size_bars(forms.bars.size());
}

bool known(Panel p) { return static_cast<int>(p) >= 0 && index(p) < program_forms.panels.size(); }

bool known(Bar b)
{
    return static_cast<int>(b) >= 0 && static_cast<std::size_t>(b) < program_forms.bars.size();
}

std::string form_name(Panel p) { return std::string(program_forms.panels[index(p)].form); }
std::string form_name(Bar b)
{
    return std::string(program_forms.bars[static_cast<std::size_t>(b)].form);
}

bool panel_made(Panel p) { return known(p) && panels[index(p)] != nullptr; }
QWidget *made_panel(Panel p) { return known(p) ? panels[index(p)] : nullptr; }
bool panel_waiting(Panel p) { return known(p) && waiting[index(p)]; }

ui::PanelKind kind_of(Panel p)
{
    return known(p) ? program_forms.panels[index(p)].kind : ui::PanelKind::dialog;
}

QWidget *panel(Panel p) { return qt_app::panel_widget(p); }

Panel panel_of_window(const QWindow *window)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i] && panels[i]->windowHandle() == window)
            return static_cast<Panel>(i);
    return no_panel;
}

Panel panel_of_widget(const QWidget *widget)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i] && panels[i] == widget)
            return static_cast<Panel>(i);
    return no_panel;
}

QWidget *opener()
{
    // The active window, or the window that owns it (a message box, another
    // dialog), up to the first panel a user works in.
    for (QWidget *w = QApplication::activeWindow(); w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const Panel p = panel_of_widget(w);
        if (known(p) && is_main_level(p))
            return w;
    }
    // the working windows before the main one
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (kind_of(static_cast<Panel>(i)) == ui::PanelKind::work && panels[i] &&
            panels[i]->isVisible())
            return panels[i];
    return main_window();
}

bool make_panel(Panel p)
{
    if (!known(p))
        return false;
    if (!waiting[index(p)])
        return panels[index(p)] != nullptr;
    waiting[index(p)] = false;
    QWidget *w = load_form(form_of(p), nullptr);
    if (!w) {
        qtb::complain("cannot load the panel \"" + form_of(p) + "\"");
        return false;
    }
    // Dialogs belong to a panel: no taskbar entry of their own, above it and
    // going with it. Until one is opened from elsewhere, the main panel owns it.
    if (!is_main_level(p) && main_window())
        w->setParent(main_window(), Qt::Dialog);
    if (kind_of(p) == ui::PanelKind::main)
        w->setWindowTitle(QStringLiteral("Gyrovan ") + QString::fromLatin1(VERSION_TEXT));
    base_titles[index(p)] = w->windowTitle();
    show_title(p, w);
    w->hide();
    panels[index(p)] = w;
    install_bars_of(p, w);
    // each control shows its record as it is bound
    const bool bound = bind_panel(p, w);
    describe_panel(w);
    give_kept_focus(p);
    return bound;
}

void focus_when_made(Control &c)
{
    if (known(c.ctrl.panel))
        kept_focus[index(c.ctrl.panel)] = &c;
}

void give_kept_focus(Panel p)
{
    Control *c = std::exchange(kept_focus[index(p)], nullptr);
    if (c && c->widget)
        set_focus_from_program(c->widget);
}

} // namespace qtb

bool ui::load_panel(Panel p)
{
    if (!qtb::known(p))
        return false;
    if (panels[index(p)] || waiting[index(p)])
        return true;
    const auto form = qtb::read_form(form_of(p));
    if (!form) {
        qtb::complain("cannot load the panel \"" + form_of(p) + "\"");
        return false;
    }
    const std::vector<std::string> problems = qtb::form_problems(*form, p);
    for (const std::string &problem : problems)
        qtb::complain("panel " + form_of(p) + ": " + problem);
    if (!problems.empty())
        return false;
    // A panel with charts needs the chart module, loaded when a chart is
    // first made; here it only has to be there.
    if (qtb::has_graph(p) && !qtb::chart_module_present()) {
        qtb::complain("cannot find " + qtb::chart_module_path());
        return false;
    }
    // The main panel shows at once; the others are made when first needed,
    // which keeps the time to the first window and the memory of a start low.
    waiting[index(p)] = true;
    if (qtb::kind_of(p) == ui::PanelKind::main)
        return qtb::make_panel(p);
    return true;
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
    QWidget *w = qtb::known(p) ? panels[index(p)] : nullptr;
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
    dispatch::run(
        [&watch] { qtb::wait_until(clk::now() + 2.0, [&watch] { return watch.painted; }); });
    w->removeEventFilter(&watch);
    qtb::apply_cursor();
}

void ui::hide_panel(Panel p)
{
    // one not made yet is hidden already
    if (!qtb::known(p) || !panels[index(p)])
        return;
    QWidget *w = panels[index(p)];
    const bool had_keyboard = w->isVisible() && w->isActiveWindow();
    w->hide();
    // A dialog that had the keyboard gives it back to the panel it was opened
    // from, as a window manager does for a transient window (not every one does).
    QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (had_keyboard && !is_main_level(p) && owner && owner->isVisible())
        owner->activateWindow();
}

void ui::set_title_note(Panel p, std::string_view note)
{
    if (!qtb::known(p))
        return;
    title_notes[index(p)] = QString::fromUtf8(note.data(), qsizetype(note.size()));
    // one not made yet shows it when it is
    if (QWidget *w = panels[index(p)])
        show_title(p, w);
}

bool ui::panel_visible(Panel p)
{
    QWidget *w = qtb::known(p) ? panels[index(p)] : nullptr;
    return w && w->isVisible();
}

Panel ui::active_panel()
{
    QWidget *active = QApplication::activeWindow();
    return active ? qtb::panel_of_widget(active) : no_panel;
}
