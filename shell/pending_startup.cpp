// Placeholder definitions until start-up and exit land; removed then.
#include "shell/shell.h"
char path[1000];
int run_program() { return 0; }
void exit_Gyrovan() {}
int exit_all(Event) { return 0; }
void exit_all_2(Panel) {}
void exit_2(Panel) {}
