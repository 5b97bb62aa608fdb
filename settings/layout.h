// Where each global of the settings record sits: the index table over the
// program's globals.
#pragma once

#include "settings/record.h"

// Every integer and double global of the record, with its index.
record::Layout settings_layout();
