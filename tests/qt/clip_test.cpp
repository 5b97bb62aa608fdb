// No text is cut off: on a 1366x768 and a 1280x1024 screen, at this scale
// (ctest runs it at 1 and 1.25), every panel fits, and every caption, button,
// check box, group title and choice shows its whole text, at the size the
// panel opens at and at the least size the screen may leave it.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "ui/roles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {
// Room a window manager takes from a screen: the title bar and a panel.
constexpr int frame_width = 12;
constexpr int frame_height = 54;

double scale()
{
    const QByteArray s = qgetenv("QT_SCALE_FACTOR");
    return s.isEmpty() ? 1.0 : s.toDouble();
}

// Whether a widget shows less than its whole text, and then what it needs
// against what it has.
bool clipped(QWidget *w, std::ostringstream &why)
{
    const QFontMetrics fm = w->fontMetrics();
    auto short_of = [&](QSize need) {
        if (need.width() <= w->width() && need.height() <= w->height())
            return false;
        why << "needs " << need.width() << "x" << need.height() << ", has " << w->width() << "x"
            << w->height();
        return true;
    };
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return false;
        if (label->wordWrap())
            return short_of({0, label->heightForWidth(label->width())});
        return short_of(label->sizeHint());
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return !button->text().isEmpty() &&
               short_of({button->minimumSizeHint().expandedTo(button->sizeHint()).width(), 0});
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return !box->title().isEmpty() &&
               short_of({fm.horizontalAdvance(box->title()) + 2 * fm.averageCharWidth(), 0});
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // each choice, the arrow and the frame
        for (int i = 0; i < combo->count(); ++i)
            if (short_of({fm.horizontalAdvance(combo->itemText(i)) +
                              combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                              2 * fm.averageCharWidth(),
                          0})) {
                why << " for \"" << combo->itemText(i).toStdString() << '"';
                return true;
            }
    }
    return false;
}

void expect_no_clipping(QWidget *panel, const std::string &what)
{
    if (QLayout *l = panel->layout())
        l->activate();
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(panel) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        std::ostringstream why;
        if (clipped(w, why))
            ADD_FAILURE() << what << ": " << w->metaObject()->className() << " \""
                          << w->objectName().toStdString() << "\" is cut off: " << why.str();
    }
}

struct Screen {
    const char *name;
    int width, height;
};

void check(QWidget *w, const std::string &what)
{
    const double s = scale();
    for (const Screen screen : {Screen{"1366x768", 1366, 768}, Screen{"1280x1024", 1280, 1024}}) {
        SCOPED_TRACE(std::string(screen.name) + " at scale " + std::to_string(s));
        const QSize room(static_cast<int>(screen.width / s) - frame_width,
                         static_cast<int>(screen.height / s) - frame_height);
        w->ensurePolished();
        if (QLayout *l = w->layout())
            l->activate();
        const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(need.width(), room.width()) << what << " needs " << need.width();
        EXPECT_LE(need.height(), room.height()) << what << " needs " << need.height();
        w->show();
        ASSERT_TRUE(backend::settle([w] { return w->isVisible(); })) << what;
        const QSize opened = w->size();
        expect_no_clipping(w, what + " as it opens");
        // as small as the screen makes it, but no smaller than its layout lets it
        w->resize(opened.boundedTo(room).expandedTo(need));
        QCoreApplication::processEvents();
        expect_no_clipping(w, what + " on the screen");
        w->resize(opened);
        w->hide();
    }
}

} // namespace

// The check itself sees a cut caption, button and choice.
TEST(NoClipping, TheCheckSeesTextCutOff)
{
    ASSERT_TRUE(backend::load_all());
    QLabel label(QStringLiteral("KR4 Not Connected"));
    QAbstractButton *button = new QPushButton(QStringLiteral("Load default settings"), &label);
    QComboBox *combo = new QComboBox(&label);
    combo->addItem(QStringLiteral("Reverse"));
    for (QWidget *w : {static_cast<QWidget *>(&label), static_cast<QWidget *>(button),
                       static_cast<QWidget *>(combo)}) {
        std::ostringstream why;
        w->resize(w->sizeHint());
        EXPECT_FALSE(clipped(w, why)) << w->metaObject()->className() << ": " << why.str();
        w->resize(20, w->sizeHint().height());
        EXPECT_TRUE(clipped(w, why)) << w->metaObject()->className();
    }
}

TEST(NoClipping, EveryPanelShowsItsWholeTextOnTheSmallScreens)
{
    ASSERT_TRUE(backend::load_all());
    backend::hide_all_panels();
    // the longest texts the program puts in the lines that change
    ui::set_text(
        ctl::connect_note,
        "Connected with the board set up for the stepper; the DC panel: Motor › DC motors");
    ui::set_visible(ctl::connect_note, true);
    for (const Ctrl &c : ctl::status_texts)
        ui::set_text(c, "KR4 Not Connected");
    for (int i = 0; i < static_cast<int>(Panel::count); ++i) {
        const Panel p = static_cast<Panel>(i);
        QWidget *w = qt_app::panel_widget(p);
        if (p != Panel::stepper) {
            check(w, w->objectName().toStdString());
            continue;
        }
        for (bool indexing : {false, true}) {
            backend::show_indexing_layout(indexing);
            check(w,
                  std::string("stepper panel in ") + (indexing ? "indexing" : "speed") + " mode");
        }
        backend::show_indexing_layout(false);
    }
}

// What a connection writes on the main panel fits in it as it opened: the
// window does not grow or jump when the board answers.
TEST(NoClipping, TheMainPanelKeepsItsSizeAfterConnect)
{
    ASSERT_TRUE(backend::load_all());
    backend::hide_all_panels();
    ui::set_visible(ctl::connect_note, true);
    ui::set_text(ctl::connect_note, "Choose the motor type first");
    for (const Ctrl &c : ctl::status_texts) {
        ui::set_text(c, "KR4 Not Connected");
        ui::set_highlight(c, false);
    }
    ui::set_text(ctl::revision_display, "");
    ui::set_text(ctl::main_echo, "");
    QWidget *main = qt_app::panel_widget(Panel::main);
    ui::display_panel(Panel::main);
    ASSERT_TRUE(backend::settle([main] { return main->isVisible(); }));
    QCoreApplication::processEvents();
    const QSize before = main->size();

    // as a connection with DC motors chosen leaves it
    ui::set_text(
        ctl::connect_note,
        "Connected with the board set up for the stepper; the DC panel: Motor › DC motors");
    ui::set_int(ctl::connected_led, 1);
    for (const Ctrl &c : ctl::status_texts) {
        ui::set_text(c, "KR4 Connected");
        ui::set_text_color(c, 0xff0000);
        ui::set_highlight(c, true);
    }
    ui::set_text(ctl::revision_display, " 2P1 ");
    ui::set_text(ctl::main_echo, "ilimb 3");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(main->size(), before);
    std::ostringstream why;
    for (const Ctrl &c : {ctl::connect_note, ctl::main_status, ctl::revision_display})
        EXPECT_FALSE(clipped(qt_app::widget(c), why)) << c.name << ": " << why.str();
    backend::hide_all_panels();
}
