// Binds the DC panel's controls to their callbacks.
#include "dc/dc.h"

#include "platform/ui.h"

// Ties each control to one handler, and these handlers act only on a commit event.
void dc_bind()
{
    ui::bind(ctl::run_dc1, run_dc1);
    ui::bind(ctl::stop_dc1, stop_dc1);
    ui::bind(ctl::run_dc2, run_dc2);
    ui::bind(ctl::stop_dc2, stop_dc2);
    ui::bind(ctl::voltage1, voltage1);
    ui::bind(ctl::voltage2, voltage2);
    ui::bind(ctl::dir_dc1, dir_dc1);
    ui::bind(ctl::dir_dc2, dir_dc2);
    ui::bind(ctl::exit_dc_driving, exit_dc_driving);

    const auto &current = ctl::dc_current_buttons;
    // The row is the channel and the column is the level minus 1, matching show_level:
    // current[1][2] sets channel B to level 3.
    ui::bind(current[0][0], dcm1_cur_low);
    ui::bind(current[0][1], dcm1_cur_med);
    ui::bind(current[0][2], dcm1_cur_hi);
    ui::bind(current[1][0], dcm2_cur_low);
    ui::bind(current[1][1], dcm2_cur_med);
    ui::bind(current[1][2], dcm2_cur_hi);
}
