// Reading the forms from "Gyrovan.uir" and binding every control of a panel
// to its widget, with the behaviour its kind asks for.
#include "platform/common/form_start/form_start.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUiLoader>
#include <QVariant>
#include <QWidget>

#include <map>

namespace {
QString form_root = QStringLiteral(":/");
// The start values of each form, by its name.
std::map<std::string, form_start::Form> starts;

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
    case Kind::text:
        // A line whose text changes keeps room for the longest it shows
        // ("lines" in its form), so its window neither grows nor jumps.
        if (const int lines = w->property("lines").toInt(); lines > 0)
            w->setMinimumHeight(lines * w->fontMetrics().lineSpacing() +
                                w->contentsMargins().top() + w->contentsMargins().bottom());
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
} // namespace

namespace qtb {
// A form's text, or nothing when the resource does not hold it.
std::optional<QByteArray> read_form(const std::string &name)
{
    QFile file(form_root + QString::fromStdString(name) + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

namespace {
// A form's start values, read when first asked for; a form that cannot be
// read gives none.
const form_start::Form &starts_of(const std::string &name)
{
    auto found = starts.find(name);
    if (found == starts.end()) {
        std::optional<form_start::Form> read;
        if (const auto form = read_form(name))
            read = form_start::read({form->constData(), static_cast<std::size_t>(form->size())});
        found = starts.emplace(name, read.value_or(form_start::Form())).first;
    }
    return found->second;
}

const control_state::Start empty_start;

const control_state::Start &find_in(const std::map<std::string, control_state::Start> &in,
                                    std::string_view name)
{
    const auto found = in.find(std::string(name));
    return found == in.end() ? empty_start : found->second;
}
} // namespace

const control_state::Start &start_of(const Ctrl &c)
{
    if (!known(c.panel))
        return empty_start;
    return find_in(starts_of(form_name(c.panel)).widgets, c.name);
}

const control_state::Start &start_of(const Item &i)
{
    if (!known(i.bar))
        return empty_start;
    return find_in(starts_of(form_name(i.bar)).actions, i.name);
}

QWidget *load_form(const std::string &name, QWidget *parent)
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
    QFile file(form_root + QString::fromStdString(name) + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return loader->load(&file, parent);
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
            qtb::complain("panel " + form_name(p) + ": " +
                          (w ? "widget \"" + name.toStdString() + "\" is a " +
                                   w->metaObject()->className() + ", not a " + cls
                             : "no " + std::string(cls) + " named \"" + name.toStdString() + "\""));
            complete = false;
            continue;
        }
        qtb::Control *c = qtb::control(role);
        c->widget = w;
        prepare(*c);
        qtb::reflect_record(*c);
    }
    return complete;
}
} // namespace qtb

namespace qt_app {
void set_form_root(const std::string &folder)
{
    form_root = QString::fromStdString(folder);
    starts.clear();
    if (!form_root.endsWith(QLatin1Char('/')))
        form_root += QLatin1Char('/');
}
} // namespace qt_app
