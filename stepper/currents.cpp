// Phase current levels: the four level globals, their button groups and the level lines.
#include "link/link.h"
#include "stepper/stepper.h"

std::int32_t accel_torque;
std::int32_t running_torque;
std::int32_t decel_torque;
std::int32_t holding_torque;

namespace {

// Indexed by phase index; the null entry marks the end of the table.
const char *const tork_words[] = {"atork ", "rtork ", "dtork ", "htork ", nullptr};
constexpr int phase_count = 4;
constexpr std::int32_t highest_level = 3;

// The body shared by the sixteen level buttons.
int choose_level(Event event, std::int32_t &variable, std::int32_t level, char letter,
                 int phase_index)
{
    if (event != Event::commit)
        return 0;
    variable = level;
    setTorq(letter);
    send_tork(phase_index, variable);
    return 0;
}

} // namespace

void setTorq(char phase)
{
    std::int32_t *variable = nullptr;
    std::size_t group = 0;
    switch (phase) {
    case 'A':
        variable = &accel_torque;
        group = 0;
        break;
    case 'R':
        variable = &running_torque;
        group = 1;
        break;
    case 'D':
        variable = &decel_torque;
        group = 2;
        break;
    case 'H':
        variable = &holding_torque;
        group = 3;
        break;
    default:
        return;
    }

    const auto &buttons = ctl::torque_buttons[group];
    for (const Ctrl &button : buttons)
        ui::set_int(button, 0);
    // A level that came from a settings file may be anything; it becomes zero.
    if (*variable < 0 || *variable > highest_level)
        *variable = 0;
    ui::set_int(buttons[static_cast<std::size_t>(*variable)], 1);
}

void send_tork(int phase_index, std::int32_t level)
{
    // Every caller passes a phase index it names itself; anything else has
    // no command word and sends nothing rather than read past the table.
    if (phase_index >= 0 && phase_index < phase_count)
        tx_cmd_arg(tork_words[phase_index], level);
    // The new level is drawn even when the board did not take it.
    refresh_graph();
}

int acc_cur_zero_sel(Event event) { return choose_level(event, accel_torque, 0, 'A', 0); }
int acc_cur_low_sel(Event event) { return choose_level(event, accel_torque, 1, 'A', 0); }
int acc_cur_med_sel(Event event) { return choose_level(event, accel_torque, 2, 'A', 0); }
int acc_cur_hi_sel(Event event) { return choose_level(event, accel_torque, 3, 'A', 0); }
int run_cur_zero_sel(Event event) { return choose_level(event, running_torque, 0, 'R', 1); }
int run_cur_low_sel(Event event) { return choose_level(event, running_torque, 1, 'R', 1); }
int run_cur_med_sel(Event event) { return choose_level(event, running_torque, 2, 'R', 1); }
int run_cur_hi_sel(Event event) { return choose_level(event, running_torque, 3, 'R', 1); }
int dec_cur_zero_sel(Event event) { return choose_level(event, decel_torque, 0, 'D', 2); }
int dec_cur_low_sel(Event event) { return choose_level(event, decel_torque, 1, 'D', 2); }
int dec_cur_med_sel(Event event) { return choose_level(event, decel_torque, 2, 'D', 2); }
int dec_cur_hi_sel(Event event) { return choose_level(event, decel_torque, 3, 'D', 2); }
int hol_cur_zero_sel(Event event) { return choose_level(event, holding_torque, 0, 'H', 3); }
int hol_cur_low_sel(Event event) { return choose_level(event, holding_torque, 1, 'H', 3); }
int hol_cur_med_sel(Event event) { return choose_level(event, holding_torque, 2, 'H', 3); }
int hol_cur_hi_sel(Event event) { return choose_level(event, holding_torque, 3, 'H', 3); }
