// Placeholder definitions until parameters, levels and plots land; removed then.
#include "stepper/stepper.h"
// These are the same external names that the parameter, level and plot sources define, so a
// program can link one set or the other, not both. The globals start at zero; for stepping_mode
// that means full step in setStepMode() of parameters.cpp.
std::int32_t stepping_mode, direction, accel_rate, speed, decel_rate;
double accel_time, decel_time;
std::int32_t acc_steps, dec_steps;
void get_all_controls() {}
void setStepMode() {}
void get_cross_lock_selectors() {}
int half_step_sel(Event) { return 0; }
int full_step_sel(Event) { return 0; }
int direction_selection(Event) { return 0; }
int acceleration_rate(Event) { return 0; }
int running_speed(Event) { return 0; }
int deceleration_rate(Event) { return 0; }
int steps_and_wait(Event) { return 0; }
std::int32_t accel_torque, running_torque, decel_torque, holding_torque;
void setTorq(char) {}
void send_tork(int, std::int32_t) {}
double accel_graph[100], torque_accel_graph[100], decel_graph[100], torque_decel_graph[100];
void refresh_graph() {}
void stepper_bind() {}
