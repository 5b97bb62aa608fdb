// Placeholder definitions until the DC channels land; removed then.
#include "dc/dc.h"
// Satisfies callers with handlers that do nothing and return 0; linked beside channels.cpp,
// limits.cpp or bind.cpp, these names would be defined twice.
std::int32_t dir1, dir2, voltage_dc1, voltage_dc2, dc_running1, dc_running2, brake1, brake2, parallel;
// Limits start at 1 (low); the zeroed running flags above read as stopped.
std::int32_t current_dc1 = 1, current_dc2 = 1;
int run_dc1(Event) { return 0; }
int stop_dc1(Event) { return 0; }
int run_dc2(Event) { return 0; }
int stop_dc2(Event) { return 0; }
int voltage1(Event) { return 0; }
int voltage2(Event) { return 0; }
int dir_dc1(Event) { return 0; }
int dir_dc2(Event) { return 0; }
int exit_dc_driving(Event) { return 0; }
void set_duty1() {}
void set_duty2() {}
void get_all_dc_controls() {}
void setDcm1Cur() {}
void setDcm2Cur() {}
void send_dcm_cur(int, std::int32_t) {}
void send_ilim() {}
void dc_bind() {}
