// Keeps the POSIX wait() out of the global namespace so the move table's
// `wait` global can be declared next to GoogleTest. Include before anything
// that includes <sys/wait.h> (GoogleTest does).
#pragma once

#define wait gyrovan_posix_wait_unused
#include <sys/wait.h>
#undef wait
