// Placeholder definitions until the firmware download lands; removed then.
#include "firmware/firmware.h"
char firmware_path[1000];
std::int32_t firmware_FileSize;
std::vector<char> firmware_log_array;
char firmware_log_path[1000];
bool firmware_transfer_running() { return false; }
void firmware_up_menu(Panel) {}
int fw_upgrade(Event) { return 0; }
void fw_upgrade_2() {}
int DownLoad_proc() { return 0; }
void firmware_bind() {}
