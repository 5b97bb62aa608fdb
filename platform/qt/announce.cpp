// What a screen reader hears of changes a sighted user sees, and the
// descriptions it reads after a control's name: what the control needs (a
// range, a hint), or the code names test drivers look for.
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Widgets a form names itself; the parts the toolkit builds inside them
// (a spin box's editor) have no name or one of the toolkit's own.
bool named_in_form(const QWidget *w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// A window's announcer: nothing to see, to a screen reader a notification
// that says the last announcement each time it shows.
class Announcer : public QWidget {
  public:
    explicit Announcer(QWidget *window) : QWidget(window)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        show();
    }
    QString said;
};

class AnnouncerInterface : public QAccessibleWidget {
  public:
    explicit AnnouncerInterface(Announcer *a) : QAccessibleWidget(a, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Announcer *>(widget())->said;
        return QAccessibleWidget::text(t);
    }
};

std::vector<std::string> said_so_far;

// The same words from the copies of one display on several panels (the
// three status lines) are said once: until the event loop runs again.
QString last_said;

void say(QWidget *window, const QString &text)
{
    if (!window || text.isEmpty() || text == last_said)
        return;
    last_said = text;
    QTimer::singleShot(0, qApp, [] { last_said.clear(); });
    // (no meta-object of its own, so looked for by its C++ type)
    Announcer *announcer = nullptr;
    for (QObject *child : window->children())
        if (auto *a = dynamic_cast<Announcer *>(child))
            announcer = a;
    if (!announcer)
        announcer = new Announcer(window);
    announcer->said = text;
    said_so_far.push_back(text.toStdString());
    QAccessibleEvent named(announcer, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// What a live display says: its accessible name ("Status: KR4 Connected").
QString spoken_name(QWidget *w)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

bool is_live(const QWidget *w) { return w->property("live").toBool(); }

// A hint beside a control (why Connect is dimmed) is that control's
// description while it shows, so a listener who reaches the control hears it.
void describe_target(QWidget *hint)
{
    const QString target = hint->property("describes").toString();
    if (target.isEmpty() || qtb::accessible_ids())
        return;
    auto *w = hint->window()->findChild<QWidget *>(target);
    auto *label = qobject_cast<QLabel *>(hint);
    if (!w || !label)
        return;
    w->setAccessibleDescription(hint->isHidden() ? QString() : label->text());
}
} // namespace

namespace qtb {
bool accessible_ids()
{
    static const bool ids = [] {
        const char *set = std::getenv("GYROVAN_ACCESSIBLE_IDS");
        return set && std::strcmp(set, "1") == 0;
    }();
    return ids;
}

QAccessibleInterface *announcer_interface(QObject *object)
{
    auto *a = dynamic_cast<Announcer *>(object);
    return a ? new AnnouncerInterface(a) : nullptr;
}

void describe_range(QWidget *w)
{
    auto *spin = qobject_cast<QSpinBox *>(w);
    if (!spin || accessible_ids())
        return;
    QString range =
        QStringLiteral("%1 to %2%3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->suffix());
    if (!spin->toolTip().isEmpty())
        range = spin->toolTip() + QStringLiteral("; ") + range;
    spin->setAccessibleDescription(range);
}

void describe_panel(QWidget *root)
{
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (accessible_ids()) {
            if (named_in_form(w))
                w->setAccessibleDescription(w->objectName());
            continue;
        }
        describe_range(w);
        describe_target(w);
    }
}

void text_shown(QWidget *w, const QString &before)
{
    describe_target(w);
    if (is_live(w) && !w->isHidden() && w->window()->isVisible() && before != text_of_label(w))
        say(w->window(), spoken_name(w));
}

void visibility_shown(QWidget *w, bool was_hidden)
{
    describe_target(w);
    if (is_live(w) && was_hidden && !w->isHidden() && w->window()->isVisible())
        say(w->window(), spoken_name(w));
}

QString text_of_label(QWidget *w)
{
    auto *label = qobject_cast<QLabel *>(w);
    return label ? label->text() : QString();
}

void announce(QWidget *window, const QString &text) { say(window, text); }
} // namespace qtb

namespace qt_app {
const std::vector<std::string> &announced() { return said_so_far; }
} // namespace qt_app

void ui::announce(Panel p, std::string_view text)
{
    // Said in the panel's window while it shows, else in the panel the user
    // works in (a result after its panel closed).
    QWidget *w = qtb::made_panel(p);
    if (!w || !w->isVisible())
        w = qtb::opener();
    if (!w || !w->isVisible())
        return;
    qtb::announce(w, QString::fromUtf8(text.data(), qsizetype(text.size())));
}
