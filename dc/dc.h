// DC motor channels A and B and their current limits.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>

extern std::int32_t dir1, dir2;
extern std::int32_t voltage_dc1, voltage_dc2;
extern std::int32_t dc_running1, dc_running2;
extern std::int32_t brake1, brake2;
extern std::int32_t parallel;
extern std::int32_t current_dc1, current_dc2; // 1 low, 2 medium, 3 high

int run_dc1(Event event);
int stop_dc1(Event event);
int run_dc2(Event event);
int stop_dc2(Event event);
int voltage1(Event event);
int voltage2(Event event);
int dir_dc1(Event event);
int dir_dc2(Event event);
int exit_dc_driving(Event event);
void set_duty1();
void set_duty2();
void get_all_dc_controls();
// Both channels shown stopped, with nothing sent: for a board that can no
// longer be reached.
void show_dc_stopped();
// Both channels' run and stop buttons as their state and the link decide.
void show_dc_run_buttons();

void setDcm1Cur();
void setDcm2Cur();
void send_dcm_cur(int channel_index, std::int32_t level);
void send_ilim();
// current limit buttons
int dcm1_cur_low(Event event);
int dcm1_cur_med(Event event);
int dcm1_cur_hi(Event event);
int dcm2_cur_low(Event event);
int dcm2_cur_med(Event event);
int dcm2_cur_hi(Event event);

void dc_bind();
