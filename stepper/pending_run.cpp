// Placeholder definitions until run control and the sequencer land; removed then.
#include "stepper/stepper.h"
// Zero-initialised, so it starts as speed control mode, the value speed_m() sets in
// run_control.cpp.
std::int32_t mode;
void reinitialise_if_needed() {}
void indexing_m() {}
void speed_m() {}
int indexing(Event) { return 0; }
int speed_mode(Event) { return 0; }
int run(Event) { return 0; }
int stop(Event) { return 0; }
void stop2() {}
int home(Event) { return 0; }
int disable(Event) { return 0; }
int exit_running(Event) { return 0; }
void send_all_data() {}
void stop_current_mode() {}
// Move table rows count from 1: get_all_controls() in parameters.cpp fills steps[1] from
// step_inputs[0] and leaves entry 0 alone.
std::int32_t steps[100], wait[100];
std::int32_t index_looped, step_number, first_step, old_wait;
int run_index(Event) { return 0; }
int stop_index(Event) { return 0; }
void stop_index_2() {}
void bell_received() {}
void bell_received_2() {}
int index_loop(Event) { return 0; }
void index_loop_2() {}
void run_control_bind() {}
