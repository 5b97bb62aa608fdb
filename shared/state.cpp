// The motor type and the path buffer several subsystems share.
#include "shared/shared.h"

std::int32_t motor;
char path[1000];
