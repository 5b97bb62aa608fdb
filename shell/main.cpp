// Program entry: the command line is handed to the toolkit only.
#include "platform/qt/qt_app.h"
#include "shell/shell.h"

int main(int argc, char **argv)
{
    qt_app::set_arguments(argc, argv);
    return run_program();
}
