// Firmware download of the stepper S-record image.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern char firmware_path[1000];
extern std::int32_t firmware_FileSize;
extern std::vector<char> firmware_log_array; // grows with the transfer
extern char firmware_log_path[1000];

// true from "ud" to the end of the transfer: nothing else may reach the board
bool firmware_transfer_running();

// The image at `file` as it is to be sent (see srecord_sendable), read once
// (a regular file of at most 1 MiB) and checked; nothing when it cannot be
// read or is refused, with the reason in `why` ("not found", "not a regular
// file", "over 1 MiB", "line 3: its checksum is wrong", ...). Needs no window.
// `file_size` gets the file's size as stored.
std::optional<std::string> firmware_read_image(const std::string &file, std::string *why,
                                               std::size_t *file_size = nullptr);

// Run by every download not declined at "OK to Proceed?", before the board or
// a panel is touched; the connection sets it at start, to stop whatever runs.
void set_before_download_hook(void (*fn)());

// Set by a caller that puts no board in its loader unless it acknowledged
// "reset" (the command line); the window sends "ud" whatever "reset" got.
extern bool download_needs_reset_answer;

// The outcome of the last download (the values DownLoad_proc returns).
enum class DownloadResult {
    none = -1,
    completed = 0,
    aborted = 1,
    not_acknowledged = 2,
    image_missing = 3
};
DownloadResult last_download_result();
// Records of the last transfer that the board acknowledged.
int acknowledged_records();
// True after a download that did not complete, until one completes: the board waits in its loader.
bool board_waits_in_loader();
// The board answered as its firmware does (a revision read): it is out of its loader.
void board_left_loader();
// Back to the program's start: no download yet.
void forget_downloads();

void firmware_up_menu(Panel panel);
int fw_upgrade(Event event);
void fw_upgrade_2();
int DownLoad_proc();

void firmware_bind();
