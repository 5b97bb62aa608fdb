// Port items and selector, expert and demo options, debug reveal, link pointer, small panels.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {
// The bars that repeat the port, expert and about items. Tests loop over them to check that a
// choice made on one bar shows on the others too.
constexpr std::array<Bar, 3> bars{Bar::main, Bar::stepper, Bar::dc};

// Compared with the popup's text as a whole, so a change to the wording or a line break must be
// made in both places.
const std::string demo_text =
    "Demonstrative Mode\nGyrovan does not check KR4 connection\n\nYou can prevent this and "
    "other warning windows from being displayed by selecting Expert Mode in the Options Menu";

// The controls the reveal key must show together. A control added to the reveal has to be added
// here as well, or no test notices it.
const std::array<Ctrl, 12> debug_items{
    ctl::debug_displays[0],  ctl::debug_displays[1],   ctl::debug_displays[2],
    ctl::debug_displays[3],  ctl::debug_displays[4],   ctl::accel_steps_display,
    ctl::accel_time_display, ctl::decel_steps_display, ctl::decel_time_display,
    ctl::move_done_led,      ctl::stepper_echo,        ctl::ignore_KR4};

// Adds the main callback to the common fixture and a helper that reads the port marks of one bar.
struct MenusTest : GyrovanTest {
    // start-up installs it; the fixture does not
    void SetUp() override
    {
        GyrovanTest::SetUp();
        // The pointer tests rely on this: main_event() reaches the link-area check only through
        // the installed callback.
        ui::install_main_callback(MainCallBack);
    }

    // The port checked on a bar, 0 for none, -1 for more than one.
    int checked_port(Bar bar)
    {
        // Ports start at 1, so 0 is free to mean that no item is checked.
        int found = 0;
        for (int n = 1; n <= 4; ++n) {
            if (!headless::item_checked(item::com_settings_menu(bar, n)))
                continue;
            // With items 2 and 4 checked, found goes 0, 2, -1. A third mark keeps it at -1,
            // because only 0 can turn into a port number.
            found = found == 0 ? n : -1;
        }
        return found;
    }
};

// ---- ports ----------------------------------------------------------------

TEST_F(MenusTest, PortItemFromAnyBarSetsSelectorAndMarksAllBars)
{
    struct Case {
        Bar bar;
        int port;
    };
    // port 3 from the DC bar, and the other bars and ends of the range
    for (Case c : {Case{Bar::dc, 3}, Case{Bar::main, 1}, Case{Bar::stepper, 4}, Case{Bar::dc, 2}}) {
        SCOPED_TRACE(c.port);
        ASSERT_TRUE(headless::select(item::com_settings_menu(c.bar, c.port)));

        // The menu choice must reach both the selector control and the program's own com_port,
        // since either may be read later.
        EXPECT_EQ(ui::get_int(ctl::com_settings), c.port);
        EXPECT_EQ(com_port, c.port);
        // Comparing with the port also proves that the previous round's mark was removed: a
        // leftover mark would give -1.
        for (Bar bar : bars)
            EXPECT_EQ(checked_port(bar), c.port);
    }
    // Choosing a port only records it; nothing is sent to the board until a connection is made.
    EXPECT_TRUE(headless::wire().empty());
}

TEST_F(MenusTest, SelectorUpdatesItemsAndPort)
{
    // Marks port 1 first, so the change to 4 has an old mark to clear on every bar.
    headless::select(item::com_settings_menu(Bar::main, 1));
    // Setting the value does not run the handler; com_port follows only when the event is fired
    // below.
    ui::set_int(ctl::com_settings, 4);

    ASSERT_TRUE(headless::fire(ctl::com_settings));

    EXPECT_EQ(com_port, 4);
    for (Bar bar : bars)
        EXPECT_EQ(checked_port(bar), 4);

    // Events of another kind must be ignored, both with the value unchanged and after it moves to
    // 2, so com_port stays at 4.
    headless::fire(ctl::com_settings, Event::other);
    ui::set_int(ctl::com_settings, 2);
    headless::fire(ctl::com_settings, Event::other);
    EXPECT_EQ(com_port, 4);
}

TEST_F(MenusTest, PortOutsideRangeChecksNothingAndReachesSelector)
{
    for (int port : {0, 5, -1}) {
        SCOPED_TRACE(port);
        // Puts a valid mark in place first; without it, finding no mark afterwards would prove
        // nothing.
        com_settings_2(2);
        com_settings_2(port);

        // The number is passed on as given, neither clamped nor refused: 5 stays 5 and -1 stays
        // -1, while the bars show no port.
        EXPECT_EQ(ui::get_int(ctl::com_settings), port);
        EXPECT_EQ(com_port, port);
        for (Bar bar : bars)
            EXPECT_EQ(checked_port(bar), 0);
    }
}

TEST_F(MenusTest, SelectorAndPortItemsNameTheirDevices)
{
    // One line per port with the number in front, and no newline after the last. The menu items
    // below carry the device alone, since their position already tells the port.
    const std::string devices = "COM1: headless:COM1\nCOM2: headless:COM2\n"
                                "COM3: headless:COM3\nCOM4: headless:COM4";
    EXPECT_EQ(headless::control(ctl::com_settings).tooltip, devices);
    for (Bar bar : bars)
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(headless::item_tooltip(item::com_settings_menu(bar, n)),
                      "headless:COM" + std::to_string(n));
}

// ---- expert and demonstration modes ----------------------------------------

TEST_F(MenusTest, ExpertItemOnAnyBarTogglesAllThree)
{
    // Turned on from one bar and off from another: the items share one flag, so each selection
    // flips the common state whichever bar it comes from.
    ASSERT_TRUE(headless::select(item::expert_mode(Bar::stepper)));
    EXPECT_EQ(expert, 1);
    for (Bar bar : bars)
        EXPECT_TRUE(headless::item_checked(item::expert_mode(bar)));

    ASSERT_TRUE(headless::select(item::expert_mode(Bar::dc)));
    EXPECT_EQ(expert, 0);
    for (Bar bar : bars)
        EXPECT_FALSE(headless::item_checked(item::expert_mode(bar)));
}

TEST_F(MenusTest, DemoPopupOnlyWhenTurnedOnOutsideExpertMode)
{
    // expert_on is the mode wanted before the demo item is chosen; popup tells whether the warning
    // must then appear.
    struct Case {
        const char *name;
        bool expert_on;
        bool popup;
    };
    for (Case c : {Case{"expert off", false, true}, Case{"expert on", true, false}}) {
        SCOPED_TRACE(c.name);
        headless::clear_popups();
        // Selecting the item toggles, so it is selected only when the current mode differs from
        // the wanted one; otherwise it would switch the mode the wrong way.
        if (c.expert_on != (expert != 0))
            headless::select(item::expert_mode(Bar::main));

        ASSERT_TRUE(headless::select(item::demo));
        EXPECT_TRUE(headless::item_checked(item::demo));
        // Expert mode suppresses only the message. The flag and the check mark are set in both
        // cases.
        EXPECT_EQ(ignore_KR4_connection, 1);
        if (c.popup) {
            // Asserted rather than expected, because the next lines index the first popup.
            ASSERT_EQ(headless::popups().size(), 1u);
            EXPECT_EQ(headless::popups()[0].kind, headless::Popup::message);
            EXPECT_EQ(headless::popups()[0].title, "Gyrovan Demo Version");
            EXPECT_EQ(headless::popups()[0].text, demo_text);
        } else {
            EXPECT_TRUE(headless::popups().empty());
        }

        // turning it off never shows anything
        headless::clear_popups();
        // The same item again: the second selection turns the mode off.
        headless::select(item::demo);
        EXPECT_FALSE(headless::item_checked(item::demo));
        EXPECT_EQ(ignore_KR4_connection, 0);
        EXPECT_TRUE(headless::popups().empty());
    }
}

TEST_F(MenusTest, IgnoreCheckBoxAndDemoItemKeepTheirOwnDisplays)
{
    // The box's value is set before the event is fired, because the handler takes the new state
    // from the control.
    ui::set_int(ctl::ignore_KR4, 1);
    ASSERT_TRUE(headless::fire(ctl::ignore_KR4));
    EXPECT_EQ(ignore_KR4_connection, 1);
    EXPECT_FALSE(headless::item_checked(item::demo));

    // Set directly to keep the demo popup away; this test is about the flag, not the message.
    expert = 1;
    headless::select(item::demo); // on
    headless::select(item::demo); // off: the flag follows the last setter
    EXPECT_EQ(ignore_KR4_connection, 0);
    // The box still shows 1 although the flag is now 0. The two controls write one flag but do not
    // update each other, so neither display alone tells its value.
    EXPECT_EQ(ui::get_int(ctl::ignore_KR4), 1);

    ui::set_int(ctl::ignore_KR4, 0);
    headless::fire(ctl::ignore_KR4, Event::other);
    EXPECT_EQ(ignore_KR4_connection, 0);
}

// ---- debug reveal -----------------------------------------------------------

TEST_F(MenusTest, DebugKeyRevealsTwelveItemsOnExactMatchOnly)
{
    // Hidden first, so that a control seen later can only have been shown by the key.
    for (const Ctrl &c : debug_items)
        ui::set_visible(c, false);

    // one bit off either way, a modifier more, no key: nothing
    for (int k : {0x20801, 0x20000, 0x00800, 0x28800, 0x120800, 0x0, -0x20800}) {
        // 0x20801, 0x28800 and 0x120800 contain every bit of 0x20800, so a mask test would accept
        // them. Only comparing the whole value turns them away.
        SCOPED_TRACE(k);
        // True here means the key was delivered, not that it matched: the keys that reveal nothing
        // return it too.
        ASSERT_TRUE(headless::key(Panel::stepper, k));
        for (const Ctrl &c : debug_items)
            EXPECT_FALSE(ui::visible(c)) << c.name;
    }
    // the right key on another panel reveals nothing
    headless::key(Panel::main, DEBUG_REVEAL_KEY);
    headless::key(Panel::dc, DEBUG_REVEAL_KEY);
    // Calls the handler directly with the right key but another event: the key value alone is not
    // enough.
    debug(Event::other, DEBUG_REVEAL_KEY);
    for (const Ctrl &c : debug_items)
        EXPECT_FALSE(ui::visible(c)) << c.name;

    // The literal is used instead of DEBUG_REVEAL_KEY so that a change to the constant's value
    // fails here.
    ASSERT_TRUE(headless::key(Panel::stepper, 0x20800));
    for (const Ctrl &c : debug_items)
        EXPECT_TRUE(ui::visible(c)) << c.name;
    // nothing hides them again
    headless::key(Panel::stepper, 0x41);
    // Pressing the key a second time must leave the items shown: it reveals, it does not toggle.
    headless::key(Panel::stepper, DEBUG_REVEAL_KEY);
    for (const Ctrl &c : debug_items)
        EXPECT_TRUE(ui::visible(c)) << c.name;
}

// ---- pointer over the link areas ---------------------------------------------

TEST_F(MenusTest, PointingHandOnlyStrictlyInsideLinkArea)
{
    // x and y are relative to the area's own corner, which is why -5 is a possible position.
    struct Case {
        Panel active;
        Ctrl area;
        int x, y;
        Pointer expected;
    };
    // areas are 100 x 20; the edges count as outside
    const Case cases[] = {
        {Panel::about, ctl::web, 0, 10, Pointer::ordinary},
        {Panel::about, ctl::web, 1, 10, Pointer::pointing_hand},
        {Panel::about, ctl::web, 99, 19, Pointer::pointing_hand},
        {Panel::about, ctl::web, 100, 10, Pointer::ordinary},
        {Panel::about, ctl::web, 50, 0, Pointer::ordinary},
        {Panel::about, ctl::web, 50, 20, Pointer::ordinary},
        {Panel::about, ctl::web, -5, 10, Pointer::ordinary},
        {Panel::main, ctl::link_hotspot, 1, 1, Pointer::pointing_hand},
        {Panel::main, ctl::link_hotspot, 0, 1, Pointer::ordinary},
    };
    for (const Case &c : cases) {
        // The trace gives area and position, since several rows share the same panel and differ
        // only in one coordinate.
        SCOPED_TRACE(std::string(c.area.name) + " x=" + std::to_string(c.x) +
                     " y=" + std::to_string(c.y));
        // The callback looks only at the link area of the active panel, so the panel has to be set
        // before the event.
        headless::set_active_panel(c.active);
        headless::set_pointer(c.area, c.x, c.y, 100, 20);
        // Starts from the opposite shape, so the callback must really set the pointer each time.
        // At x=99, y=19 it has to turn ordinary into the hand; at x=100 it has to turn the hand
        // back.
        ui::set_pointer(c.expected == Pointer::ordinary ? Pointer::pointing_hand
                                                        : Pointer::ordinary);

        ASSERT_TRUE(headless::main_event());
        EXPECT_EQ(headless::pointer(), c.expected);
    }
}

TEST_F(MenusTest, PointerLeftAloneOnOtherPanels)
{
    // the about panel's link would count as inside, but it is not active
    headless::set_pointer(ctl::web, 5, 5, 100, 20);
    // At 5, 5 the pointer is inside both link areas, so only the active panel can keep the hand
    // from appearing.
    headless::set_pointer(ctl::link_hotspot, 5, 5, 100, 20);
    for (Panel p : {Panel::stepper, Panel::dc, Panel::direct_command, Panel::count}) {
        headless::set_active_panel(p);
        // Reset in each round, so a hand set for one panel cannot carry over to the next.
        ui::set_pointer(Pointer::ordinary);
        headless::main_event();
        EXPECT_EQ(headless::pointer(), Pointer::ordinary);
    }
}

// ---- about, link failure, mode items ----------------------------------------

TEST_F(MenusTest, AboutFromEveryBarAndItsCloseButton)
{
    for (Bar bar : bars) {
        // Hidden again before each selection, so every bar's item has to show the panel itself.
        ui::hide_panel(Panel::about);
        ASSERT_TRUE(headless::select(item::about(bar)));
        EXPECT_TRUE(headless::panel_visible(Panel::about));
    }
    // The panel must stay up on other events; only the button's own event, the default of fire(),
    // closes it.
    headless::fire(ctl::about_exit, Event::other);
    EXPECT_TRUE(headless::panel_visible(Panel::about));
    headless::fire(ctl::about_exit);
    EXPECT_FALSE(headless::panel_visible(Panel::about));
}

TEST_F(MenusTest, LinkFailureCloseButtonHidesIt)
{
    ui::display_panel(Panel::link_failed);
    // Same rule as for the about panel: an unrelated event on the button must not close it.
    headless::fire(ctl::close_com_failed, Event::other);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    headless::fire(ctl::close_com_failed);
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
}

TEST_F(MenusTest, ModeItemsRunTheWholeConnectionAgain)
{
    // The first connection uses port 3, so that opening port 2 later shows the selector was read
    // again.
    ui::set_int(ctl::com_settings, 3);
    headless::fire(ctl::connect);
    ASSERT_TRUE(headless::panel_visible(Panel::stepper));
    for (const Item &mode_item : {item::speed_mode_menu, item::indexing_mode_menu}) {
        SCOPED_TRACE(mode_item.name);
        // What was sent before the selection. Everything in the later list from this size on
        // belongs to the new connection.
        auto first = sent();
        mode = 1;
        ui::set_int(ctl::com_settings, 2);

        ASSERT_TRUE(headless::select(mode_item));

        // the port is opened again from the selector; the stored mode is re-applied
        EXPECT_EQ(headless::opened_port(), 2);
        auto all = sent();
        // Guards the three indexes below: with 10 earlier lines there must be at least 13, and
        // entries 10, 11 and 12 are read.
        ASSERT_GT(all.size(), first.size() + 2);
        EXPECT_EQ(all[first.size()], "reset");
        EXPECT_EQ(all[first.size() + 1], "rv");
        EXPECT_EQ(all[first.size() + 2], "pos");
        EXPECT_EQ(mode, 1);
    }
}

TEST_F(MenusTest, EveryShellItemAndControlIsBound)
{
    // These items exist on every bar, and each copy needs its own binding.
    for (Bar bar : bars) {
        EXPECT_TRUE(headless::is_bound(item::exit_program(bar)));
        EXPECT_TRUE(headless::is_bound(item::expert_mode(bar)));
        EXPECT_TRUE(headless::is_bound(item::about(bar)));
        EXPECT_TRUE(headless::is_bound(item::direct_command(bar)));
        for (int n = 1; n <= 4; ++n)
            EXPECT_TRUE(headless::is_bound(item::com_settings_menu(bar, n)));
    }
    // Leaving a panel is checked on the stepper and DC bars only, unlike leaving the program
    // above.
    EXPECT_TRUE(headless::is_bound(item::exit_panel(Bar::stepper)));
    EXPECT_TRUE(headless::is_bound(item::exit_panel(Bar::dc)));
    for (const Item &i : {item::stepper_menu, item::dc_menu, item::demo, item::speed_mode_menu,
                          item::indexing_mode_menu})
        EXPECT_TRUE(headless::is_bound(i)) << i.name;
    for (const Ctrl &c :
         {ctl::exit_all, ctl::connect, ctl::stepper_button, ctl::dc_button, ctl::com_settings,
          ctl::ignore_KR4, ctl::about_exit, ctl::close_com_failed, ctl::send_direct_command,
          ctl::close_direct_command})
        EXPECT_TRUE(headless::is_bound(c)) << c.name;
    // The reveal key depends on this binding, which belongs to the panel and not to a control.
    EXPECT_TRUE(headless::is_bound_keys(Panel::stepper));
}
} // namespace

// F1 on a panel with a Help button is that button: the guide opens at the
// panel's place. Other keys pass.
TEST_F(MenusTest, F1OnEachPanelOpensItsHelp)
{
    // Help needs a guide to open, so a minimal one is written to the program directory. The
    // temporary stream closes at the end of the statement, before the first key.
    std::ofstream(headless::program_dir() + "/Gyrovan.html") << "<html></html>";
    const struct {
        Panel panel;
        const char *place;
    } rows[] = {
        {Panel::main, "#main-panel"}, {Panel::stepper, "#stepper-speed"}, {Panel::dc, "#dc-panel"}};
    // Launches add up over the rows, so the expected count runs on as 1, 2, 3.
    std::size_t launched = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.place);
        ASSERT_TRUE(headless::key(row.panel, 0x1030));
        // Asserted, because back() below needs at least one launch.
        ASSERT_EQ(headless::launches().size(), ++launched);
        const std::string address = headless::launches().back().args.at(0);
        // Compares only from the '#' on, so the location of the guide does not matter. An address
        // without '#' makes substr throw, which fails the test.
        EXPECT_EQ(address.substr(address.find('#')), row.place);
        // Shift+F1 and a letter open nothing
        headless::key(row.panel, 0x11030);
        headless::key(row.panel, 0x41);
        EXPECT_EQ(headless::launches().size(), launched);
    }
}
