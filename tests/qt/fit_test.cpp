// Every panel fits a small laptop screen: at most 1080x560 logical pixels with
// its menu bar, at the size it needs and at the size it opens at. ctest runs
// these at QT_SCALE_FACTOR 1, 1.25, 1.5 and 2 (1.25 on a 1366x768 screen
// leaves room for a title bar and a panel).
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "ui/roles.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr int max_width = 1080;
constexpr int max_height = 560;

const char *panel_name(Panel p)
{
    static const char *const names[] = {
        "main",          "stepper",  "dc",           "about",      "link failure", "direct command",
        "documentation", "download", "line monitor", "user guide", "sample trend"};
    return names[static_cast<int>(p)];
}

// What the layout insists on, menu bar included.
QSize needed(QWidget *w)
{
    w->ensurePolished();
    if (QLayout *l = w->layout())
        l->activate();
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

void expect_fits(QWidget *w, const std::string &what)
{
    const QSize need = needed(w);
    EXPECT_LE(need.width(), max_width) << what << " needs " << need.width() << "x" << need.height();
    EXPECT_LE(need.height(), max_height)
        << what << " needs " << need.width() << "x" << need.height();
    w->show();
    ASSERT_TRUE(backend::settle([w] { return w->isVisible(); })) << what;
    const QSize opened = w->size();
    EXPECT_LE(opened.width(), max_width)
        << what << " opens at " << opened.width() << "x" << opened.height();
    EXPECT_LE(opened.height(), max_height)
        << what << " opens at " << opened.width() << "x" << opened.height();
    w->hide();
}

} // namespace

TEST(PanelFit, EveryPanelFitsTheSmallScreenAtThisScale)
{
    ASSERT_TRUE(backend::load_all());
    backend::hide_all_panels();
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    const std::string at =
        " at scale " + (scale.isEmpty() ? std::string("1") : scale.toStdString());
    if (!scale.isEmpty()) {
        EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), scale.toDouble());
    }

    for (int i = 0; i < static_cast<int>(Panel::count); ++i) {
        const Panel p = static_cast<Panel>(i);
        QWidget *w = qt_app::panel_widget(p);
        ASSERT_NE(w, nullptr) << panel_name(p);
        if (p != Panel::stepper) {
            expect_fits(w, std::string(panel_name(p)) + " panel" + at);
            continue;
        }
        for (bool indexing : {false, true}) {
            backend::show_indexing_layout(indexing);
            expect_fits(w, std::string("stepper panel, ") +
                               (indexing ? "indexing" : "speed control") + " mode" + at);
        }
        backend::show_indexing_layout(false);
    }
}
