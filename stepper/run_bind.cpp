// Binds the run controls, the mode side buttons and the move table's loop box.
#include "platform/ui.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

void run_control_bind()
{
    ui::bind(ctl::run, run);
    ui::bind(ctl::stop, stop);
    ui::bind(ctl::run_index, run_index);
    ui::bind(ctl::stop_index, stop_index);
    ui::bind(ctl::speed_side_button, indexing);
    ui::bind(ctl::indexing_side_button, speed_mode);
    ui::bind(ctl::home, home);
    ui::bind(ctl::disable, disable);
    ui::bind(ctl::exit_running, exit_running);
    ui::bind(ctl::index_loop, index_loop);
    sequencer_bind();
}
