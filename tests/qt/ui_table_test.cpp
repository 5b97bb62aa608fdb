// Every role of roles.h against the forms in "Gyrovan.uir": widget class, menu
// placement, start-up state and the accessibility every widget carries.
#include "ui/roles.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QResource>
#include <QSet>
#include <QSpinBox>
#include <QUiLoader>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure messages for Qt's strings.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Resource file and top-level object name, by Panel and by Bar.
constexpr std::array<std::pair<const char *, const char *>, 11> panel_forms{{
    {"main", "main_panel"},
    {"stepper", "stepper_panel"},
    {"dc", "dc_panel"},
    {"about", "about_panel"},
    {"link_failed", "link_failed_panel"},
    {"direct_command", "direct_command_panel"},
    {"documentation", "documentation_panel"},
    {"download", "download_panel"},
    {"line_monitor", "line_monitor_panel"},
    {"user_guide", "user_guide_panel"},
    {"trend", "trend_panel"},
}};
constexpr std::array<const char *, 3> bar_forms{"main_menu", "stepper_menu", "dc_menu"};

// Written out here again on purpose, not taken from the backend's own table
// (qtb::class_for): the test holds the forms to the classes the roles need,
// and a wrong entry in the backend's table would otherwise pass with it. It is
// stricter where the backend accepts any widget (an area is a label here).
const char *class_of(Kind k)
{
    switch (k) {
    case Kind::button:
    case Kind::toggle:
        return "QPushButton";
    case Kind::check:
    case Kind::led:
        return "QCheckBox";
    case Kind::spin:
        return "QSpinBox";
    case Kind::choice:
        return "QComboBox";
    case Kind::line:
    case Kind::number:
        return "QLineEdit";
    case Kind::text:
    case Kind::area:
        return "QLabel";
    case Kind::progress:
        return "QProgressBar";
    case Kind::graph:
    case Kind::timer:
    case Kind::timeline:
        return "QWidget";
    case Kind::table:
        return "QTableView";
    case Kind::page:
        return "QTextBrowser";
    }
    return "?";
}

// Widgets a user operates; each must be a role, or the program never hears of it.
bool is_input(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QProgressBar *>(w);
}

// The Alt letter of a label, or 0 ("&&" is a literal ampersand).
QChar mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Parts Qt builds inside a widget (a spin box's editor, a menu bar's
// extension button) are not ours to name; every widget of a form has a name.
bool is_internal(const QWidget *w)
{
    return w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"));
}

// A label as a screen reader should say it: no mnemonic marks, one line, no
// trailing ellipsis or arrow.
QString spoken(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    for (const QString &tail : {QStringLiteral(" ›"), QStringLiteral("…")})
        if (text.endsWith(tail))
            text.chop(tail.size());
    return text;
}

QStringList items_of(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

template <std::size_t N> bool among(const Ctrl &c, const std::array<Ctrl, N> &list)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

// The forms loaded once, as the program loads them.
class Forms : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        registered = QResource::registerResource(QStringLiteral(GYROVAN_BIN_DIR "/Gyrovan.uir"));
        QUiLoader loader;
        auto load = [&](const char *file) -> QWidget * {
            QFile f(QStringLiteral(":/%1.ui").arg(QLatin1String(file)));
            if (!f.open(QFile::ReadOnly))
                return nullptr;
            return loader.load(&f);
        };
        for (std::size_t i = 0; i < panels.size(); ++i)
            panels[i] = load(panel_forms[i].first);
        for (std::size_t i = 0; i < bars.size(); ++i)
            bars[i] = qobject_cast<QMainWindow *>(load(bar_forms[i]));
    }
    static void TearDownTestSuite()
    {
        qDeleteAll(panels);
        qDeleteAll(bars);
        QResource::unregisterResource(QStringLiteral(GYROVAN_BIN_DIR "/Gyrovan.uir"));
    }
    void SetUp() override
    {
        ASSERT_TRUE(registered) << GYROVAN_BIN_DIR "/Gyrovan.uir";
        for (std::size_t i = 0; i < panels.size(); ++i) {
            ASSERT_NE(panels[i], nullptr) << panel_forms[i].first << ".ui";
            ASSERT_EQ(panels[i]->objectName(), QLatin1String(panel_forms[i].second));
        }
        for (std::size_t i = 0; i < bars.size(); ++i)
            ASSERT_NE(bars[i], nullptr) << bar_forms[i] << ".ui (a QMainWindow form)";
    }

    static QWidget *panel(Panel p) { return panels[static_cast<std::size_t>(p)]; }
    static QWidget *widget(const Ctrl &c)
    {
        return panel(c.panel)->findChild<QWidget *>(qs(c.name));
    }
    template <typename T> static T *as(const Ctrl &c) { return qobject_cast<T *>(widget(c)); }
    static std::string where(const Ctrl &c)
    {
        return std::string(panel_forms[static_cast<std::size_t>(c.panel)].first) +
               ".ui: " + std::string(c.name);
    }

    // Each form with everything in it, internal parts left out.
    static QList<QWidget *> all_widgets()
    {
        QList<QWidget *> all;
        QList<QWidget *> tops(panels.begin(), panels.end());
        for (QMainWindow *b : bars)
            tops << b;
        for (QWidget *top : tops) {
            all << top;
            for (QWidget *w : top->findChildren<QWidget *>())
                if (!is_internal(w))
                    all << w;
        }
        return all;
    }

    static inline bool registered = false;
    static inline std::array<QWidget *, 11> panels{};
    static inline std::array<QMainWindow *, 3> bars{};
};

// The binding table: every role is exactly one widget of its kind's class on
// its panel, with what the backend needs to read and write that kind.
TEST_F(Forms, EveryRoleIsOneWidgetOfItsKind)
{
    for (std::size_t i = 0; i < ctl::all_controls.size(); ++i)
        for (std::size_t j = i + 1; j < ctl::all_controls.size(); ++j)
            EXPECT_FALSE(ctl::all_controls[i] == ctl::all_controls[j])
                << "listed twice: " << where(ctl::all_controls[i]);

    for (const Ctrl &c : ctl::all_controls) {
        SCOPED_TRACE(where(c));
        const auto found = panel(c.panel)->findChildren<QWidget *>(qs(c.name));
        ASSERT_EQ(found.size(), 1);
        QWidget *w = found.front();
        EXPECT_STREQ(w->metaObject()->className(), class_of(c.kind));
        switch (c.kind) {
        case Kind::button:
        case Kind::toggle:
            EXPECT_EQ(as<QPushButton>(c)->isCheckable(), c.kind == Kind::toggle);
            break;
        case Kind::spin:
            EXPECT_FALSE(as<QSpinBox>(c)->keyboardTracking());
            break;
        case Kind::choice:
            EXPECT_EQ(w->property("valueBase").typeId(), QMetaType::Int);
            EXPECT_GT(as<QComboBox>(c)->count(), 0);
            break;
        case Kind::line:
        case Kind::number:
            EXPECT_EQ(as<QLineEdit>(c)->isReadOnly(), c.kind == Kind::number);
            break;
        case Kind::progress:
            EXPECT_EQ(as<QProgressBar>(c)->minimum(), 0);
            EXPECT_EQ(as<QProgressBar>(c)->maximum(), 10000);
            EXPECT_EQ(as<QProgressBar>(c)->value(), 0);
            break;
        case Kind::timer:
            EXPECT_EQ(w->property("timerInterval").typeId(), QMetaType::Int);
            EXPECT_EQ(w->property("timerEnabled").typeId(), QMetaType::Bool);
            EXPECT_EQ(w->maximumSize(), QSize(0, 0));
            break;
        case Kind::graph:
            EXPECT_GE(w->minimumWidth(), 300);
            break;
        default:
            break;
        }
    }
}

// A control on a form that no role names would do nothing when used.
TEST_F(Forms, EveryInputOnAPanelIsARole)
{
    for (std::size_t p = 0; p < panels.size(); ++p)
        for (QWidget *w : panels[p]->findChildren<QWidget *>()) {
            if (is_internal(w) || !is_input(w))
                continue;
            const std::string name = w->objectName().toStdString();
            const Ctrl c{static_cast<Panel>(p), name, Kind::button};
            EXPECT_TRUE(among(c, ctl::all_controls)) << "no role for " << where(c);
        }
}

// Each bar's menus carry exactly its items; the check marks the program
// toggles start off (expert and demo mode start off, no port is chosen, and
// reconnecting by itself is the user's own choice).
TEST_F(Forms, EveryItemIsInAMenuOfItsBar)
{
    const QSet<QString> checkable{"stepper_menu",
                                  "com_settings_menu_1",
                                  "com_settings_menu_2",
                                  "com_settings_menu_3",
                                  "com_settings_menu_4",
                                  "expert_mode",
                                  "demo",
                                  "reconnect_automatically"};
    for (std::size_t b = 0; b < bars.size(); ++b) {
        SCOPED_TRACE(bar_forms[b]);
        const auto *menu_bar = bars[b]->findChild<QMenuBar *>(QStringLiteral("menu_bar"));
        ASSERT_NE(menu_bar, nullptr);

        QStringList reachable;
        for (QAction *top : menu_bar->actions()) {
            ASSERT_NE(top->menu(), nullptr)
                << "a bare action on the bar: " << top->text().toStdString();
            EXPECT_TRUE(top->text().contains(QLatin1Char('&'))) << top->text().toStdString();
            for (QAction *a : top->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                reachable << a->objectName();
                SCOPED_TRACE(a->objectName().toStdString());
                EXPECT_EQ(a->isCheckable(), checkable.contains(a->objectName()));
                EXPECT_FALSE(a->isChecked());
                EXPECT_TRUE(a->text().contains(QLatin1Char('&')));
            }
        }
        QStringList expected;
        for (const Item &i : item::all_items)
            if (static_cast<std::size_t>(i.bar) == b)
                expected << qs(i.name);
        reachable.sort();
        expected.sort();
        EXPECT_EQ(reachable, expected);
    }
}

// A screen reader reads a description after the name: a form never makes
// that a code name (test drivers ask for those at start); controls are named
// as their label reads.
TEST_F(Forms, NoWidgetIsDescribedByItsCodeNameAndControlsAreNamedAsTheyRead)
{
    for (QWidget *w : all_widgets()) {
        const std::string name = w->objectName().toStdString();
        EXPECT_NE(w->accessibleDescription(), w->objectName()) << name;
        if (qobject_cast<QLabel *>(w)) {
            EXPECT_TRUE(w->accessibleName().isEmpty()) << name << ": a label speaks its text";
        }
        if (is_input(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            EXPECT_EQ(w->accessibleName(), spoken(button->text())) << name;
        }
    }
}

// One Alt letter, one target: within a panel and the menu bar it carries
// (the bar's menus share the window's shortcuts), and within each menu.
TEST_F(Forms, NoMnemonicIsUsedTwiceInAWindow)
{
    const std::array<std::pair<Panel, int>, 11> windows{{{Panel::main, 0},
                                                         {Panel::stepper, 1},
                                                         {Panel::dc, 2},
                                                         {Panel::about, -1},
                                                         {Panel::link_failed, -1},
                                                         {Panel::direct_command, -1},
                                                         {Panel::documentation, -1},
                                                         {Panel::download, -1},
                                                         {Panel::line_monitor, -1},
                                                         {Panel::user_guide, -1},
                                                         {Panel::trend, -1}}};
    for (const auto &[p, bar] : windows) {
        QMap<QChar, QStringList> users;
        auto note = [&](const QString &text, const QString &who) {
            if (const QChar c = mnemonic(text); !c.isNull())
                users[c] << who;
        };
        for (QWidget *w : panel(p)->findChildren<QWidget *>()) {
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                note(button->text(), w->objectName());
            if (auto *caption = qobject_cast<QLabel *>(w); caption && caption->buddy())
                note(caption->text(), w->objectName());
            if (auto *box = qobject_cast<QGroupBox *>(w))
                note(box->title(), w->objectName());
        }
        if (bar >= 0) {
            const auto *menu_bar = bars[static_cast<std::size_t>(bar)]->findChild<QMenuBar *>(
                QStringLiteral("menu_bar"));
            ASSERT_NE(menu_bar, nullptr);
            for (QAction *top : menu_bar->actions()) {
                note(top->text(), top->menu()->objectName());
                QMap<QChar, QStringList> in_menu;
                for (QAction *a : top->menu()->actions())
                    if (const QChar c = mnemonic(a->text()); !c.isNull())
                        in_menu[c] << a->objectName();
                for (auto it = in_menu.cbegin(); it != in_menu.cend(); ++it)
                    EXPECT_EQ(it.value().size(), 1) << top->menu()->objectName().toStdString()
                                                    << ": " << it.value().join(", ").toStdString();
            }
        }
        for (auto it = users.cbegin(); it != users.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << panel_forms[static_cast<std::size_t>(p)].first
                                            << ".ui: Alt+" << QString(it.key()).toStdString()
                                            << " for " << it.value().join(", ").toStdString();
    }
}

// The forms start as the program assumes before it has touched anything:
// speed control layout, debug items hidden, stop buttons and connect dimmed.
TEST_F(Forms, StartsInSpeedControlLayout)
{
    const std::array debug_reveal{
        ctl::debug_displays[0],  ctl::debug_displays[1],   ctl::debug_displays[2],
        ctl::debug_displays[3],  ctl::debug_displays[4],   ctl::accel_steps_display,
        ctl::accel_time_display, ctl::decel_steps_display, ctl::decel_time_display,
        ctl::move_done_led,      ctl::stepper_echo,        ctl::ignore_KR4};
    const std::array indexing_only{ctl::run_index, ctl::stop_index, ctl::indexing_side_button,
                                   ctl::index_loop, ctl::index_timeline};
    const std::array dimmed{ctl::connect, ctl::stop, ctl::stop_index, ctl::stop_dc1, ctl::stop_dc2};

    for (const Ctrl &c : ctl::all_controls) {
        QWidget *w = widget(c);
        ASSERT_NE(w, nullptr) << where(c);
        const bool hidden = among(c, debug_reveal) || among(c, indexing_only) ||
                            among(c, ctl::indexing_mode_only) || among(c, ctl::step_inputs) ||
                            among(c, ctl::wait_inputs) || among(c, ctl::row_numbers);
        EXPECT_EQ(w->isVisibleTo(panel(c.panel)), !hidden) << where(c);
        EXPECT_EQ(w->isEnabled(), !among(c, dimmed)) << where(c);
    }
    EXPECT_EQ(as<QLabel>(ctl::mode_title)->text(), "Speed Control Mode");
    EXPECT_EQ(as<QLabel>(ctl::running_speed_label)->text(), "RUNNING SPEED\n[steps per second] ");
    EXPECT_EQ(as<QLabel>(ctl::run_state)->text(), "STOP");
    EXPECT_EQ(as<QLabel>(ctl::main_status)->text(), "KR4 Not Connected");
    EXPECT_EQ(widget(ctl::timer)->property("timerInterval").toInt(), 5000);
    EXPECT_FALSE(widget(ctl::timer)->property("timerEnabled").toBool());

    // Each level group shows the level its variable starts with: full step,
    // zero phase currents, low DC current limits.
    auto on = [](const Ctrl &c) { return as<QPushButton>(c)->isChecked(); };
    EXPECT_TRUE(on(ctl::full_step_sel));
    EXPECT_FALSE(on(ctl::half_step_sel));
    for (const auto &phase : ctl::torque_buttons)
        for (std::size_t level = 0; level < phase.size(); ++level)
            EXPECT_EQ(on(phase[level]), level == 0) << where(phase[level]);
    for (const auto &channel : ctl::dc_current_buttons)
        for (std::size_t level = 0; level < channel.size(); ++level)
            EXPECT_EQ(on(channel[level]), level == 0) << where(channel[level]);
}

// Values whose meaning the program takes from the form: a choice's value is
// its index plus its base, and inputs bound what reaches the board.
TEST_F(Forms, ChoicesAndRangesMeanWhatTheProgramReads)
{
    EXPECT_TRUE(panel(Panel::main)->windowTitle().contains("Gyrovan"));
    EXPECT_TRUE(panel(Panel::main)->windowTitle().contains("2.0"));
    // A pasted block of lines must reach the program whole: it takes the
    // block apart and refuses a line beyond the 67 characters of the command
    // line buffer, rather than the box cutting the paste.
    EXPECT_GE(as<QLineEdit>(ctl::send_direct_command)->maxLength(), 4096);

    // port n is COMn; every other choice counts from 0
    for (const Ctrl &c : ctl::all_controls) {
        if (c.kind == Kind::choice) {
            EXPECT_EQ(widget(c)->property("valueBase").toInt(), c == ctl::com_settings ? 1 : 0)
                << where(c);
        }
    }
    EXPECT_EQ(items_of(as<QComboBox>(ctl::com_settings)),
              QStringList({"COM1", "COM2", "COM3", "COM4"}));
    // direction 1 is forward on the stepper and on both DC channels
    for (const Ctrl &c : {ctl::direction_selection, ctl::dir_dc1, ctl::dir_dc2})
        EXPECT_EQ(items_of(as<QComboBox>(c)), QStringList({"Reverse", "Forward"})) << where(c);
    // the index picks the file: KD210.pdf, KD210R.pdf, KT501.pdf, KT502.pdf,
    // AN210eval.pdf, AN502eval.pdf, then the user guide Gyrovan.html
    EXPECT_EQ(items_of(as<QComboBox>(ctl::document_selector)),
              QStringList({"KD210 data sheet", "KD210R data sheet", "KT501 data sheet",
                           "KT502 data sheet", "AN210 evaluation note", "AN502 evaluation note",
                           "Gyrovan user guide"}));

    struct Range {
        Ctrl ctrl;
        int minimum, maximum;
    };
    // rates from 1 keep the derived times finite; the speed limit is 10000
    std::vector<Range> ranges{{ctl::acceleration_rate, 1, 99999},
                              {ctl::deceleration_rate, 1, 99999},
                              {ctl::running_speed, 1, 10000},
                              {ctl::voltage1, 0, 100},
                              {ctl::voltage2, 0, 100}};
    for (const Ctrl &c : ctl::step_inputs)
        ranges.push_back({c, 0, 65535});
    for (const Ctrl &c : ctl::wait_inputs)
        ranges.push_back({c, 0, 65535});
    for (const Range &r : ranges) {
        const auto *box = as<QSpinBox>(r.ctrl);
        ASSERT_NE(box, nullptr) << where(r.ctrl);
        EXPECT_EQ(box->minimum(), r.minimum) << where(r.ctrl);
        EXPECT_EQ(box->maximum(), r.maximum) << where(r.ctrl);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Listing the tests at build time also starts the toolkit, with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
