#include "shell/platform/qt/qt_app.h"
namespace qt_app { void set_arguments(int, char **) {} }
