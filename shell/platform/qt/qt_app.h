// The toolkit needs the process's arguments before it starts.
#pragma once

namespace qt_app {
void set_arguments(int argc, char **argv);
}
