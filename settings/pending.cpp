// Placeholder definitions until settings land; removed then.
#include "settings/settings.h"
// Gives the settings globals their storage and start values; the functions below change none of
// them, so these values stand until other code assigns them.
double double_array[100];
std::int32_t decay, device, no_more_parallel_help, no_more_parallel_2_help;
// Tmin and tmin start at 0.0 as well, since static storage is zeroed before any code runs.
double Tmax = 150.0, Tmin, tmax = 24.0, tmin;
std::int32_t dd;
void load_file() {}
void save_file() {}
void load_silent_2() {}
void save_silent_2() {}
void load_default_2() {}
void load_2() {}
void save_2() {}
void load_silent(Panel) {}
void save_silent(Panel) {}
void load_default(Panel) {}
void load(Panel) {}
void save(Panel) {}
int load_default_settings(Event) { return 0; }
void settings_bind() {}
