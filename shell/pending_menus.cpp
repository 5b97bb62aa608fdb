// Placeholder definitions until motor type and the option menus land; removed then.
#include "shell/shell.h"
// Gives the option, port and motor-type callbacks bodies that do nothing, so callers link and run:
// handlers return 0 for any event, the rest return at once. Both integers start at zero, and
// nothing here changes them.
std::int32_t motor;
std::int32_t expert;
int stepper(Event) { return 0; }
int dc(Event) { return 0; }
void stepper_menu(Panel) {}
void dc_menu(Panel) {}
void stepper_2() {}
void dc_2() {}
int com_settings(Event) { return 0; }
void com_settings_menu_1(Panel) {}
void com_settings_menu_2(Panel) {}
void com_settings_menu_3(Panel) {}
void com_settings_menu_4(Panel) {}
void com_settings_2(int) {}
void check_port_menu(int) {}
void expert_mode(Panel) {}
void demo(Panel) {}
int ignore_KR4(Event) { return 0; }
int debug(Event, int) { return 0; }
int MainCallBack(Event) { return 0; }
void about(Panel) {}
int about_exit(Event) { return 0; }
int close_com_failed(Event) { return 0; }
void speed_mode_menu(Panel) {}
void indexing_mode_menu(Panel) {}
void shell_bind() {}
