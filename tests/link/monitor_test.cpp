// The line monitor: rows for a scripted exchange, filters, the ring bound, the
// CSV text, and that watching never changes what goes out.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "link/monitor.h"
#include "platform/serial.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {
using Rows = std::vector<std::vector<std::string>>;

// Columns: time, wall clock, direction, text, outcome, latency.
std::vector<std::string> row(const std::string &time, const std::string &direction,
                             const std::string &text, const std::string &outcome,
                             const std::string &latency)
{
    return {time, direction, text, outcome, latency};
}

struct MonitorTest : GyrovanTest {
    void SetUp() override
    {
        // The wall clock column in local time: make local time UTC.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        GyrovanTest::SetUp();
    }

    // The listed rows without their wall clock (checked on its own).
    Rows shown()
    {
        Rows out;
        for (auto cells : headless::table_rows(ctl::monitor_rows)) {
            cells.erase(cells.begin() + 1);
            out.push_back(cells);
        }
        return out;
    }

    // One of each: acknowledged, silence, wrong byte, a bell, an ADC sample
    // and garbage between lines.
    void scripted_exchange()
    {
        connect_board();
        tx_cmd("go"); // t = 0: acknowledged after the board's 2 ms
        headless::board().silent = true;
        tx_cmd("stop"); // t = 0.1: nothing within 0.5 s
        headless::board().silent = false;
        headless::board().wrong_byte = true;
        tx_cmd("home"); // t = 0.7
        headless::board().wrong_byte = false;
        headless::inject(0.85, "\x07");
        headless::advance(0.1);
        tx_cmd_arg("adc ", 1); // t = 0.9: sample 0x5A follows the acknowledge
        headless::inject(1.2, std::string("\xff\x00<x", 4));
        headless::advance(0.3);
    }
};

TEST_F(MonitorTest, ScriptedExchangeGivesOneRowPerLineAndPerBurst)
{
    scripted_exchange();

    // Times from the simulated clock: each line costs its 0.1 s pause, the
    // silent one the 0.5 s time-out on top.
    EXPECT_EQ(shown(), (Rows{
                           row("0.0", "sent", "go", "acknowledged", "2.00"),
                           row("100.0", "sent", "stop", "no answer within the time-out", ""),
                           row("700.0", "sent", "home", "wrong byte 0x15", "2.00"),
                           row("850.0", "received", "<BEL>", "", ""),
                           row("900.0", "sent", "adc 1", "acknowledged", "2.00"),
                           row("902.0", "received", "Z = 90", "", ""),
                           row("1200.0", "received", "<0xFF><NUL><0x3C>x", "", ""),
                       }));
    // 2024-03-01 12:00:00 UTC at clock 0, to the millisecond
    EXPECT_EQ(headless::table_rows(ctl::monitor_rows)[3][1], "12:00:00.850");
}

TEST_F(MonitorTest, FiltersHideSamplingOrShowOnlyFailures)
{
    scripted_exchange();

    headless::control(ctl::monitor_hide_adc).value = 1;
    headless::fire(ctl::monitor_hide_adc);
    std::vector<std::string> texts;
    for (const auto &r : shown())
        texts.push_back(r[2]);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"go", "stop", "home", "<BEL>", "<0xFF><NUL><0x3C>x"}));

    headless::control(ctl::monitor_hide_adc).value = 0;
    headless::control(ctl::monitor_only_failures).value = 1;
    headless::fire(ctl::monitor_only_failures);
    texts.clear();
    for (const auto &r : shown())
        texts.push_back(r[2]);
    EXPECT_EQ(texts, (std::vector<std::string>{"stop", "home"}));

    // A failure that comes later is listed when its answer is read.
    headless::board().silent = true;
    tx_cmd("off");
    EXPECT_EQ(shown().back()[2], "off");
}

// A move's bell that comes after a line went out and just before its
// acknowledge: the channel passes over it and takes the acknowledge, and the
// received row shows both as they came; the bell is no reply to the console.
TEST_F(MonitorTest, ABellJustBeforeTheAcknowledgeIsListedWithIt)
{
    connect_board();
    headless::inject(0.001, "\x07");
    tx_cmd("stop");
    headless::advance(0.1);

    EXPECT_EQ(shown(), (Rows{row("0.0", "sent", "stop", "acknowledged", "2.00"),
                             row("1.0", "received", "<BEL><ACK>", "", "")}));
    EXPECT_EQ(monitor::last_reply(), "");

    // Two bells further apart than a burst, and the acknowledge later still:
    // it stays with the bell it followed.
    headless::board().ack_delay = 0.12;
    const double at = headless::now();
    headless::inject(at + 0.001, "\x07");
    headless::inject(at + 0.06, "\x07");
    tx_cmd("go");
    headless::advance(0.1);

    const Rows rows = shown();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2], row("200.0", "sent", "go", "acknowledged", "120.00"));
    EXPECT_EQ(rows[3][2], "<BEL>");
    EXPECT_EQ(rows[4][2], "<BEL><ACK>");
    EXPECT_EQ(monitor::last_reply(), "");

    // Ahead of a sampling line's acknowledge, the bell is not the sample:
    // hiding sampling hides the sample alone.
    headless::board().ack_delay = 0.002;
    headless::inject(headless::now() + 0.001, "\x07");
    tx_cmd_arg("adc ", 1);
    headless::advance(0.1);
    ASSERT_EQ(shown().size(), 8u);
    EXPECT_EQ(shown()[6][2], "<BEL><ACK>");
    EXPECT_EQ(shown()[7][2], "Z = 90");
    headless::control(ctl::monitor_hide_adc).value = 1;
    headless::fire(ctl::monitor_hide_adc);
    EXPECT_EQ(shown().back()[2], "<BEL><ACK>");
}

TEST_F(MonitorTest, AnswersIgnoredLeaveTheAcknowledgeAsReceivedData)
{
    connect_board();
    ignore_KR4_connection = 1;
    tx_cmd("go");
    headless::advance(0.1);

    EXPECT_EQ(shown(), (Rows{row("0.0", "sent", "go", "answers ignored", ""),
                             row("2.0", "received", "<ACK>", "", "")}));
}

// The revision reply follows the acknowledge during the pause before it is
// read; bytes that have waited in the queue since an earlier line are
// dropped by the next line's flush, and still listed.
TEST_F(MonitorTest, ReplyAndFlushedBytesAreListed)
{
    connect_board();
    tx_cmd("rv");
    headless::advance(0.05);
    tx_cmd("go");

    const Rows rows = shown();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][2], " 2P1 ");
    EXPECT_EQ(monitor::last_reply(), "");
    EXPECT_EQ(rows[2][2], "go");
}

TEST_F(MonitorTest, RingKeepsTheNewestRowsOnly)
{
    connect_board();
    // Bursts further apart than the gap that joins bytes into one row.
    for (std::size_t i = 0; i < monitor::capacity + 10; ++i) {
        headless::inject(headless::now() + 0.06, std::string(1, char('a' + i % 26)));
        headless::advance(0.06);
    }

    EXPECT_EQ(monitor::row_count(), monitor::capacity);
    const auto *table = headless::table_source(ctl::monitor_rows);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->appended() - table->dropped(), monitor::capacity);
    EXPECT_EQ(table->dropped(), 10u);
    // the first ten (a..j) are gone; the oldest left is the eleventh, 'k'
    EXPECT_EQ(table->cell(table->dropped(), 3), "k");

    // Nothing read those bytes: all but the queue's 512 were dropped.
    ASSERT_TRUE(headless::select(item::line_monitor(Bar::main)));
    const std::string dropped = "; " + std::to_string(monitor::capacity + 10 - 512) +
                                " bytes dropped while the input queue was full";
    EXPECT_EQ(ui::get_text(ctl::monitor_status), "100000 rows, 10 older gone" + dropped);

    headless::fire(ctl::monitor_clear);
    EXPECT_EQ(monitor::row_count(), 0u);
    EXPECT_TRUE(headless::table_rows(ctl::monitor_rows).empty());
    EXPECT_EQ(ui::get_text(ctl::monitor_status), "0 rows" + dropped);
}

// Input that comes while nobody reads fills the port's queue; the rest is
// counted (the monitor still lists every byte) and the window's count line
// follows it while the window is shown.
TEST_F(MonitorTest, CountLineShowsTheBytesTheFullQueueDropped)
{
    connect_board();
    headless::inject(0.0, std::string(600, 'q'));
    headless::advance(0.01);
    EXPECT_EQ(headless::queued_bytes(), std::string(512, 'q'));
    EXPECT_EQ(serial::dropped_input(com_port), 88u);

    ASSERT_TRUE(headless::select(item::line_monitor(Bar::main)));
    const std::string rows = std::to_string(monitor::row_count()) + " rows";
    EXPECT_EQ(ui::get_text(ctl::monitor_status),
              rows + "; 88 bytes dropped while the input queue was full");
    EXPECT_EQ(monitor::row_count(), 19u) << "600 bytes, 32 a row: every one listed";

    headless::inject(headless::now(), "r");
    headless::advance(0.01);
    EXPECT_TRUE(headless::tick(ctl::monitor_timer));
    EXPECT_EQ(ui::get_text(ctl::monitor_status),
              rows + "; 89 bytes dropped while the input queue was full");

    // Closed, by its button or by the window's own, the timer rests.
    headless::fire(ctl::monitor_close);
    EXPECT_FALSE(headless::tick(ctl::monitor_timer));
    ASSERT_TRUE(headless::select(item::line_monitor(Bar::dc)));
    ui::hide_panel(Panel::line_monitor);
    headless::tick(ctl::monitor_timer);
    EXPECT_FALSE(ui::timer_enabled(ctl::monitor_timer));
}

TEST_F(MonitorTest, ReceivedBytesShareARowUpToItsSize)
{
    connect_board();
    headless::inject(0.0, std::string(monitor::received_row_bytes + 3, 'q'));
    headless::advance(0.01);

    const Rows rows = shown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], std::string(monitor::received_row_bytes, 'q'));
    EXPECT_EQ(rows[1][2], "qqq");
}

TEST_F(MonitorTest, CsvQuotesTextSoNoByteBreaksARow)
{
    connect_board();
    tx_cmd("go");
    headless::inject(0.2, std::string("a\"b,\r\n\x7f", 7));
    headless::advance(0.2);

    EXPECT_EQ(monitor::csv(), "time_ms,wall_time,direction,text,outcome,latency_ms\n"
                              "0.0,2024-03-01 12:00:00.000,sent,\"go\",\"acknowledged\",2.00\n"
                              "200.0,2024-03-01 12:00:00.200,received,"
                              "\"a\"\"b,<CR><LF><DEL>\",\"\",\n");
}

// Every byte value, in one burst from the line: each shows as printable text
// in the window and in the file, and the file keeps one line per row.
TEST_F(MonitorTest, NoByteValueReachesTheTextOrTheCsvRaw)
{
    connect_board();
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    headless::inject(0.0, every);
    headless::advance(0.01);

    const Rows rows = shown();
    ASSERT_EQ(rows.size(), 256 / monitor::received_row_bytes);
    std::size_t lines = 0;
    const std::string file = monitor::csv();
    for (char c : file) {
        if (c == '\n')
            ++lines;
        else
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(lines, rows.size() + 1) << "a header line and one line per row";
    for (const auto &r : rows)
        for (char c : r[2])
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << r[2];
}

TEST_F(MonitorTest, SaveWritesTheCsvAndCopyTheRows)
{
    connect_board();
    tx_cmd("go");
    const std::string file = headless::program_dir() + "/line.csv";
    headless::answer_file(file);

    headless::fire(ctl::monitor_save);
    EXPECT_EQ(read_file("line.csv"), monitor::csv());

    headless::fire(ctl::monitor_copy);
    EXPECT_EQ(headless::clipboard(),
              "Time (ms)\tWall clock\tDirection\tText\tOutcome\tLatency (ms)\n"
              "0.0\t12:00:00.000\tsent\tgo\tacknowledged\t2.00\n");
}

TEST_F(MonitorTest, PauseStopsFollowingAndOpensFromEveryBar)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::hide_panel(Panel::line_monitor);
        ASSERT_TRUE(headless::select(item::line_monitor(bar)));
        EXPECT_TRUE(headless::panel_visible(Panel::line_monitor));
    }
    headless::control(ctl::monitor_pause).value = 1;
    headless::fire(ctl::monitor_pause);
    EXPECT_FALSE(headless::table_following(ctl::monitor_rows));
    headless::control(ctl::monitor_pause).value = 0;
    headless::fire(ctl::monitor_pause);
    EXPECT_TRUE(headless::table_following(ctl::monitor_rows));
    headless::fire(ctl::monitor_close);
    EXPECT_FALSE(headless::panel_visible(Panel::line_monitor));
}

// Scrolling up or selecting in the table pauses it and End resumes: the Pause
// button shows which. Opening again, also during a run, follows from the newest row.
TEST_F(MonitorTest, TheUsersScrollingShowsOnPauseAndOpeningFollowsAgain)
{
    connect_board();
    ASSERT_TRUE(headless::select(item::line_monitor(Bar::main)));
    headless::user_sets_following(ctl::monitor_rows, false);
    EXPECT_EQ(ui::get_int(ctl::monitor_pause), 1);
    headless::user_sets_following(ctl::monitor_rows, true);
    EXPECT_EQ(ui::get_int(ctl::monitor_pause), 0);

    headless::user_sets_following(ctl::monitor_rows, false);
    headless::fire(ctl::monitor_close);
    ui::set_bar_dimmed(Bar::stepper, true); // as a run does
    ASSERT_TRUE(headless::select(item::line_monitor(Bar::stepper)));
    EXPECT_TRUE(headless::panel_visible(Panel::line_monitor));
    EXPECT_TRUE(headless::table_following(ctl::monitor_rows));
    EXPECT_EQ(ui::get_int(ctl::monitor_pause), 0);
}

// A sample byte carries its value: 0x5A is 90.
TEST_F(MonitorTest, ASampleShowsItsValueBesideTheByteOnlyOnItsOwnRow)
{
    connect_board();
    tx_cmd_arg("adc ", 1);
    headless::advance(0.1);
    headless::inject(headless::now(), "Z");
    headless::advance(0.1);
    const auto rows = headless::table_rows(ctl::monitor_rows);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2][3], "Z = 90");
    // the same byte outside a sample is only a byte
    EXPECT_EQ(rows.back()[3], "Z");
    EXPECT_NE(monitor::csv().find("\"Z = 90\""), std::string::npos);
}

// Same lines, same bytes, same pauses with the monitor recording as in the
// program's fixed protocol: nothing is sent or waited for on its account.
TEST_F(MonitorTest, RecordingChangesNothingSent)
{
    scripted_exchange();
    EXPECT_EQ(headless::wire(), "go\rstop\rhome\radc 1\r");
    EXPECT_EQ(headless::pauses(), (std::vector<double>{0.1, 0.1, 0.1, 0.1}));
}
} // namespace
