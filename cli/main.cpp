// Entry of gyrovan-cli: the command line's backend and the whole program logic.
#include "cli/cli.h"

int main(int argc, char **argv) { return cli::main(argc, argv); }
