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

// A control that is bound to a loaded widget, or nullptr.
qtb::Control *loaded(const Ctrl &c)
{
    qtb::Control *bound = qtb::control(c);
    return bound && bound->widget ? bound : nullptr;
}

int to_int(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// Whole numbers exactly, everything else to six significant digits, so a
// derived time such as 0.8333333333333334 reads "0.833333".
QString number_text(double v)
{
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 6);
}

// A number display's value and the text it shows it as, kept to read back.
void record_number(qtb::Control &c, double v, const QString &text)
{
    c.number = v;
    c.number_text = text;
    c.record.text = text.toStdString();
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
    const rec::Record &r = c.record;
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

void show_value(qtb::Control &c, int value)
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

// The record's text on the widget, when it has one to show and a widget
// shows it; the program's own writes raise no signal.
void show_text(qtb::Control &c)
{
    if (c.widget && c.record.text) {
        QSignalBlocker quiet(c.widget);
        set_text_of(c.widget, from(*c.record.text));
    }
}

// The control's record entry, created with its panel's table, or nullptr
// for a name the program does not have.
qtb::Control *record_of(const Ctrl &c) { return qtb::entry(c); }
} // namespace

namespace qtb {
void reflect_record(Control &c)
{
    const rec::Record &r = c.record;
    QWidget *w = c.widget;
    QSignalBlocker quiet(w);
    // the value and the maxima in the order that ends where the writes would have
    if (r.value) {
        if (r.maximum_at_value)
            show_maximum(w, *r.maximum_at_value);
        show_value(c, *r.value);
    }
    if (r.lowest_maximum_since)
        show_maximum(w, *r.lowest_maximum_since);
    if (r.maximum)
        show_maximum(w, *r.maximum);
    if (r.text)
        set_text_of(w, from(*r.text));
    if (r.dimmed)
        w->setEnabled(!*r.dimmed);
    if (r.visible)
        w->setVisible(*r.visible);
    if (r.tooltip)
        w->setToolTip(from(*r.tooltip));
    if (r.color || r.highlight)
        apply_style(c);
    if (r.timer_stopped && c.timer)
        c.timer->stop();
}
} // namespace qtb

int ui::get_int(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    if (!b)
        return 0;
    QWidget *w = b->widget;
    switch (b->ctrl.kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
        return static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
    case Kind::spin:
        return static_cast<QSpinBox *>(w)->value();
    case Kind::choice: {
        const int index = static_cast<QComboBox *>(w)->currentIndex();
        return index < 0 ? b->loose_value : index + b->value_base;
    }
    case Kind::progress:
        return static_cast<QProgressBar *>(w)->value();
    case Kind::number:
        if (text_of(w) == b->number_text)
            return to_int(b->number);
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
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    switch (b->ctrl.kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
    case Kind::spin:
    case Kind::progress:
        rec::write_value(b->record, value);
        break;
    case Kind::choice:
        // A value with no item (a port number from a settings file, say) shows
        // nothing but is kept, so reading the choice gives it back.
        b->loose_value = value;
        rec::write_value(b->record, value);
        break;
    case Kind::number:
        record_number(*b, value, QString::number(value));
        show_text(*b);
        return;
    case Kind::line:
    case Kind::text:
        b->record.text = std::to_string(value);
        show_text(*b);
        return;
    default:
        return;
    }
    if (b->widget) {
        QSignalBlocker quiet(b->widget);
        show_value(*b, value);
    }
}

double ui::get_double(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    if (!b)
        return 0.0;
    if (b->ctrl.kind == Kind::number) {
        const QString shown = text_of(b->widget);
        return shown == b->number_text ? b->number : shown.toDouble();
    }
    if (b->ctrl.kind == Kind::line || b->ctrl.kind == Kind::text)
        return text_of(b->widget).toDouble();
    return get_int(c);
}

void ui::set_double(const Ctrl &c, double value)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    if (b->ctrl.kind == Kind::number || b->ctrl.kind == Kind::text || b->ctrl.kind == Kind::line) {
        record_number(*b, value, number_text(value));
        show_text(*b);
        return;
    }
    set_int(c, to_int(value));
}

std::string ui::get_text(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    return b ? text_of(b->widget).toStdString() : std::string();
}

void ui::set_text(const Ctrl &c, std::string_view text)
{
    if (qtb::Control *b = record_of(c)) {
        b->record.text = std::string(text);
        show_text(*b);
    }
}

void ui::set_dimmed(const Ctrl &c, bool dimmed)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    b->record.dimmed = dimmed;
    if (b->widget)
        b->widget->setEnabled(!dimmed);
}

bool ui::dimmed(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    return b && b->widget->testAttribute(Qt::WA_ForceDisabled);
}

void ui::set_visible(const Ctrl &c, bool visible)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    b->record.visible = visible;
    if (b->widget)
        b->widget->setVisible(visible);
}

bool ui::visible(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    return b && !b->widget->isHidden();
}

void ui::set_text_color(const Ctrl &c, std::uint32_t rgb)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    b->record.color = rgb;
    if (b->widget)
        apply_style(*b);
}

void ui::set_highlight(const Ctrl &c, bool on)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    b->record.highlight = on;
    if (b->widget)
        apply_style(*b);
}

void ui::set_maximum(const Ctrl &c, int maximum)
{
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    rec::write_maximum(b->record, maximum);
    if (b->widget) {
        QSignalBlocker quiet(b->widget);
        show_maximum(b->widget, maximum);
    }
}

int ui::maximum(const Ctrl &c)
{
    qtb::Control *b = loaded(c);
    if (!b)
        return INT_MAX;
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
    qtb::Control *b = record_of(c);
    if (!b)
        return;
    b->record.tooltip = std::string(text);
    if (b->widget)
        b->widget->setToolTip(from(text));
}

namespace qtb {
// Bold letters besides the style's pressed look: some styles draw a checked
// button barely darker. Only the weight is set, so the font and the palette
// still follow the desktop's (a style sheet would freeze the palette).
void mark_chosen(QWidget *button, bool chosen)
{
    QFont font;
    if (chosen)
        font.setBold(true);
    button->setFont(font);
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
    kept->record.timer_stopped = !enabled;
    if (!enabled && !kept->widget)
        return;
    qtb::Control *b = loaded(timer);
    if (!b || !b->timer)
        return;
    if (enabled && !b->timer->isActive())
        b->timer->start();
    else if (!enabled)
        b->timer->stop();
}

bool ui::timer_enabled(const Ctrl &timer)
{
    qtb::Control *b = loaded(timer);
    return b && b->timer && b->timer->isActive();
}
