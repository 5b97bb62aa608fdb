// Control values and attributes, read and written by kind; the program's own
// writes never reach a callback.
#include "platform/dispatch.h"
#include "platform/qt/qt_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The least contrast of text on its background that reads for low vision.
constexpr double min_contrast = 4.5;

QString from(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A page's text is a file's path, with "#place" after it for a place in the
// page; a path that is itself an existing file is taken whole, '#' and all.
QUrl page_address(const QString &text)
{
    const qsizetype hash = text.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || QFileInfo::exists(text) || text.indexOf(QLatin1Char('/'), hash) >= 0)
        return QUrl::fromLocalFile(text);
    QUrl address = QUrl::fromLocalFile(text.left(hash));
    address.setFragment(text.mid(hash + 1));
    return address;
}

void set_text_of(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *page = qobject_cast<QTextBrowser *>(w))
        page->setSource(page_address(text));
}

QString text_of(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        return spin->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *page = qobject_cast<QTextBrowser *>(w)) {
        const QUrl source = page->source();
        return source.toLocalFile() +
               (source.hasFragment() ? QLatin1Char('#') + source.fragment() : QString());
    }
    return {};
}

// Relative luminance and contrast ratio as readability guidelines define them.
double luminance(const QColor &color)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highlight's background: the palette's colour that sets the text off
// best, so it follows a light or dark desktop; should none reach 4.5:1 (pure
// red reaches it only on a near-black ground), black or white instead.
QColor highlight_background(const QColor &text)
{
    const QPalette palette = QApplication::palette();
    QColor best = palette.color(QPalette::Window);
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
          QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow,
          QPalette::WindowText, QPalette::Text, QPalette::ToolTipBase}) {
        const QColor candidate = palette.color(role);
        if (contrast(text, candidate) > contrast(text, best))
            best = candidate;
    }
    if (contrast(text, best) >= min_contrast)
        return best;
    return contrast(text, Qt::black) >= contrast(text, Qt::white) ? QColor(Qt::black)
                                                                  : QColor(Qt::white);
}

void apply_style(qtb::Control &c)
{
    const control_state::Record &r = c.record;
    QString css;
    if (r.color)
        css += QStringLiteral("color: #%1;").arg(*r.color & 0xffffff, 6, 16, QLatin1Char('0'));
    if (r.highlight) {
        const QColor text = r.color ? QColor(QRgb(*r.color & 0xffffff))
                                    : QApplication::palette().color(QPalette::WindowText);
        css += QStringLiteral("font-weight: bold; padding: 0 4px; background-color: %1;")
                   .arg(highlight_background(text).name());
    }
    c.widget->setStyleSheet(css);
}

void show_maximum(QWidget *w, int maximum)
{
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setMaximum(maximum);
    else if (auto *bar = qobject_cast<QProgressBar *>(w))
        bar->setMaximum(maximum);
}

// A made control's widget as the record's view; the program's own writes
// raise no signal.
class WidgetView final : public control_state::View {
  public:
    explicit WidgetView(qtb::Control &c) : c(c), quiet(c.widget) {}

    void show_value(int value) override
    {
        QWidget *w = c.widget;
        switch (c.ctrl.kind) {
        case Kind::toggle:
            static_cast<QAbstractButton *>(w)->setChecked(value != 0);
            qtb::mark_chosen(w, value != 0);
            break;
        case Kind::check:
        case Kind::led:
            static_cast<QAbstractButton *>(w)->setChecked(value != 0);
            break;
        case Kind::spin:
            static_cast<QSpinBox *>(w)->setValue(value);
            break;
        case Kind::choice: {
            auto *combo = static_cast<QComboBox *>(w);
            const int index = value - c.value_base;
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
            break;
        }
        case Kind::progress:
            static_cast<QProgressBar *>(w)->setValue(value);
            break;
        default:
            break;
        }
    }
    void show_maximum(int maximum) override
    {
        ::show_maximum(c.widget, maximum);
        qtb::describe_range(c.widget);
    }
    void show_text(const std::string &text) override
    {
        const QString before = qtb::text_of_label(c.widget);
        set_text_of(c.widget, from(text));
        qtb::text_shown(c.widget, before);
    }
    void show_number(double, const std::string &text) override
    {
        set_text_of(c.widget, from(text));
    }
    void show_dimmed(bool dimmed) override { c.widget->setEnabled(!dimmed); }
    void show_visible(bool visible) override
    {
        const bool was_hidden = c.widget->isHidden();
        c.widget->setVisible(visible);
        qtb::visibility_shown(c.widget, was_hidden);
    }
    void show_tooltip(const std::string &text) override
    {
        c.widget->setToolTip(from(text));
        qtb::describe_range(c.widget);
    }
    void show_style(const control_state::Record &) override { apply_style(c); }
    void stop_timer() override
    {
        if (c.timer)
            c.timer->stop();
    }

  private:
    qtb::Control &c;
    QSignalBlocker quiet;
};

// The control's entry, or nullptr for a name the program does not have; a
// write never makes a panel.
qtb::Control *record_of(const Ctrl &c) { return qtb::entry(c); }

// Runs one write on the control's record and, when its widget is made, on it.
template <class Write> void write(const Ctrl &c, Write w)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    if (!b->widget) {
        w(b->record, nullptr);
        return;
    }
    WidgetView view(*b);
    w(b->record, &view);
}

// What a control of a panel not made yet would hold if it were made now:
// its form's start values, then its record. A read never makes a panel.
control_state::Memory unmade(const qtb::Control &c)
{
    return control_state::made_from(qtb::start_of(c.ctrl), c.record, c.ctrl.kind);
}

// A number display's value when it still shows the text it was given.
std::optional<double> shown_number(const qtb::Control &c)
{
    if (c.record.number &&
        text_of(c.widget).toStdString() == control_state::number_text(*c.record.number))
        return c.record.number;
    return std::nullopt;
}
} // namespace

namespace qtb {
void reflect_record(Control &c)
{
    WidgetView view(c);
    control_state::reflect(c.record, view);
}
} // namespace qtb

int ui::get_int(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return 0;
    if (!b->widget)
        return control_state::int_of(unmade(*b), c.kind);
    QWidget *w = b->widget;
    switch (b->ctrl.kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
        return static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
    case Kind::spin:
        return static_cast<QSpinBox *>(w)->value();
    case Kind::choice: {
        // a value with no item reads as it was written
        const int index = static_cast<QComboBox *>(w)->currentIndex();
        return index < 0 ? b->record.value.value_or(0) : index + b->value_base;
    }
    case Kind::progress:
        return static_cast<QProgressBar *>(w)->value();
    case Kind::number:
        if (const auto shown = shown_number(*b))
            return control_state::to_int(*shown);
        return text_of(w).toInt();
    case Kind::line:
    case Kind::text:
        return text_of(w).toInt();
    default:
        return 0;
    }
}

void ui::set_int(const Ctrl &c, int value)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_int(r, c.kind, value, v);
    });
}

double ui::get_double(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return 0.0;
    if (!b->widget)
        return control_state::double_of(unmade(*b), c.kind);
    if (b->ctrl.kind == Kind::number) {
        if (const auto shown = shown_number(*b))
            return *shown;
        return text_of(b->widget).toDouble();
    }
    if (b->ctrl.kind == Kind::line || b->ctrl.kind == Kind::text)
        return text_of(b->widget).toDouble();
    return get_int(c);
}

void ui::set_double(const Ctrl &c, double value)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_double(r, c.kind, value, v);
    });
}

std::string ui::get_text(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return {};
    return b->widget ? text_of(b->widget).toStdString()
                     : control_state::text_of(unmade(*b), c.kind);
}

void ui::set_text(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_text(r, text, v);
    });
}

void ui::set_dimmed(const Ctrl &c, bool dimmed)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_dimmed(r, dimmed, v);
    });
}

bool ui::dimmed(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return false;
    return b->widget ? b->widget->testAttribute(Qt::WA_ForceDisabled) : unmade(*b).dimmed;
}

void ui::set_visible(const Ctrl &c, bool visible)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_visible(r, visible, v);
    });
}

bool ui::visible(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return false;
    return b->widget ? !b->widget->isHidden() : unmade(*b).visible;
}

void ui::set_text_color(const Ctrl &c, std::uint32_t rgb)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_color(r, rgb, v);
    });
}

void ui::set_highlight(const Ctrl &c, bool on)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_highlight(r, on, v);
    });
}

void ui::set_maximum(const Ctrl &c, int maximum)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_maximum(r, maximum, v);
    });
}

int ui::maximum(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return INT_MAX;
    if (!b->widget)
        return control_state::maximum_of(unmade(*b), c.kind);
    if (auto *spin = qobject_cast<QSpinBox *>(b->widget))
        return spin->maximum();
    if (auto *bar = qobject_cast<QProgressBar *>(b->widget))
        return bar->maximum();
    return INT_MAX;
}

void ui::set_focus(const Ctrl &c)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    if (b->widget)
        qtb::set_focus_from_program(b->widget);
    else
        qtb::focus_when_made(*b);
}

void ui::set_tooltip(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_tooltip(r, text, v);
    });
}

namespace {
// The chosen button's fill: the palette's highlight, moved away from the
// other buttons' face until it stands out at 3:1 (with room for the style's
// own shading of a pressed button), and text that reads on it at 4.5:1.
struct ChosenColours {
    QColor fill, text;
};

ChosenColours chosen_colours(const QPalette &palette)
{
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
    const bool light_face = contrast(face, Qt::black) > contrast(face, Qt::white);
    for (int step = 0; step < 24 && contrast(fill, face) < 3.5; ++step)
        fill = light_face ? fill.darker(112) : fill.lighter(112);
    QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    if (contrast(text, fill) < min_contrast)
        text = contrast(fill, Qt::black) >= contrast(fill, Qt::white) ? QColor(Qt::black)
                                                                      : QColor(Qt::white);
    return {fill, text};
}

// Keeps a chosen button's colours in step with the desktop's palette.
class ChosenLook : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::StyleChange) {
            auto *b = static_cast<QAbstractButton *>(watched);
            qtb::mark_chosen(b, b->isChecked());
        }
        return false;
    }
};
} // namespace

namespace qtb {
// The chosen button differs from the others by its fill, not only by bold
// letters (some styles draw a checked button barely darker). Only the fill,
// the text colour and the weight are set, so the rest follows the desktop's
// palette and style (a style sheet would freeze them).
void mark_chosen(QWidget *button, bool chosen)
{
    if (!button->property("gyrovanChosenLook").toBool()) {
        button->setProperty("gyrovanChosenLook", true);
        button->installEventFilter(new ChosenLook(button));
    }
    QFont font;
    if (chosen)
        font.setBold(true);
    button->setFont(font);
    QPalette palette = QApplication::palette(button);
    if (chosen) {
        const ChosenColours colours = chosen_colours(palette);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Button, colours.fill);
            palette.setColor(group, QPalette::ButtonText, colours.text);
        }
    }
    button->setPalette(palette);
}

void make_timer(Control &c)
{
    c.timer = new QTimer(c.widget);
    const QVariant interval = c.widget->property("timerInterval");
    if (!interval.isValid())
        complain("timer \"" + std::string(c.ctrl.name) + "\" has no timerInterval; using 1000 ms");
    c.timer->setInterval(interval.isValid() ? interval.toInt() : 1000);
    Control *bound = &c;
    QObject::connect(c.timer, &QTimer::timeout, c.timer, [bound] {
        // A tick that falls inside another callback is dropped; the next one comes.
        if (!bound->callback || dispatch::busy())
            return;
        ControlCallback cb = bound->callback;
        dispatch::run([cb] { cb(Event::timer_tick); });
    });
    if (c.widget->property("timerEnabled").toBool())
        c.timer->start();
}
} // namespace qtb

void ui::set_timer_enabled(const Ctrl &timer, bool enabled)
{
    // The timer of a panel not made yet has not run: stopping it is kept for
    // when the panel is made (the exit stops one, and would make a panel
    // nobody opened). Starting it makes the panel, so the timer ticks.
    qtb::Control *kept = record_of(timer);
    if (!kept)
        return;
    control_state::write_timer_stopped(kept->record, !enabled);
    if (!enabled && !kept->widget)
        return;
    qtb::Control *b = qtb::control(timer);
    if (!b || !b->timer)
        return;
    if (enabled && !b->timer->isActive())
        b->timer->start();
    else if (!enabled)
        b->timer->stop();
}

bool ui::timer_enabled(const Ctrl &timer)
{
    // a timer of a panel not made yet has not run
    qtb::Control *b = record_of(timer);
    return b && b->timer && b->timer->isActive();
}
