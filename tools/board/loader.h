// The board's loader: S-record lines after "ud", checked and stored.
#pragma once

#include "board.h"
#include "options.h"

#include <string_view>

// True when `line` is one well-formed S-record whose checksum is right;
// `type` gets its record type digit (0-9).
bool srecord_valid(std::string_view line, int &type);

// Starts a load: the image so far is dropped.
void loader_begin(FirmwareState &f, const Options &opt);

enum class LoaderVerdict {
    accepted, // stored; acknowledge it
    refused,  // bad record or past --loader-fail-after; no acknowledgement
    finished, // the empty line: back to command mode
};

// One CR-ended line received while loading.
LoaderVerdict loader_line(FirmwareState &f, const Options &opt, std::string_view line);
