// A board left in its loader (a download aborted, not completed or cut by a
// lost link) answers no command: the program says so where a user looks for
// why the board does not answer, instead of sending them to the cable.
#include "firmware/loader_wait.h"
#include "firmware/firmware.h"

#include <string>

namespace {
constexpr const char *waiting_text =
    "The board is waiting for a firmware image: Firmware upgrade finishes it";

bool waits = false;
// The link failure panel's own advice, put back once the board is out of its loader.
std::string advice;
bool advice_kept = false;

void show(bool waiting)
{
    if (waiting) {
        if (!advice_kept) {
            advice = ui::get_text(ctl::failure_text);
            advice_kept = true;
        }
        ui::set_text(ctl::failure_text, waiting_text);
        ui::set_text(ctl::connect_note, waiting_text);
        ui::set_visible(ctl::connect_note, true);
        return;
    }
    if (advice_kept)
        ui::set_text(ctl::failure_text, advice);
    advice_kept = false;
    if (ui::get_text(ctl::connect_note) == waiting_text)
        ui::set_visible(ctl::connect_note, false);
}
} // namespace

bool board_waits_in_loader() { return waits; }

void set_board_waits_in_loader(bool waiting)
{
    if (waiting == waits)
        return;
    waits = waiting;
    show(waiting);
}

void board_left_loader() { set_board_waits_in_loader(false); }

void forget_loader_wait()
{
    waits = false;
    advice.clear();
    advice_kept = false;
}
