// Serial ports COM1..COM4 by number. Received bytes collect in an input queue
// in the background; reads take from it and never block past the time-out.
#pragma once

#include <cstdint>
#include <string>

namespace serial {
// Opens COMn at 9600 8N1, raw, 512-byte queues. Failure is not returned:
// the port then behaves as not open (writes dropped, reads time out).
void open(int port);
void set_timeout(int port, double seconds);
// Empties the input queue; it also starts a new exchange (see write).
void flush_input(int port);
// Empties the input queue within an exchange (it starts none): bytes that
// came before a line's end are no answer to it.
void drop_waiting_input(int port);
// Never holds the thread past the time-out: while the device takes no bytes,
// the writes of one exchange (from one flush to the next) wait at most the
// port's time-out in all. Once they gave up the exchange has failed: its
// remaining bytes are dropped and its reads find nothing, at once.
void write(int port, const char *data, int count);
void write_byte(int port, std::uint8_t byte);
// Next byte, or -1 when none arrives within the time-out, the port is not
// open or the exchange's bytes did not go out.
int read_byte(int port);
// Up to `count` bytes within the time-out: the number read (0 allowed, and
// always 0 when the exchange's bytes did not go out), or negative when the
// port is not open.
int read(int port, char *buffer, int count);
void close(int port);
bool is_open(int port);

// Calls `cb` on the UI thread for every bell byte 0x07 that arrives while the
// watch is installed. Counting happens on arrival, so a bell received during
// a pause or an exchange is delivered afterwards; the byte stays in the queue.
using BellCallback = void (*)();
void watch_bell(int port, BellCallback cb);
void unwatch_bell(int port);

// Sees every byte taken from a device, as it arrives and before the program
// reads it, bytes later dropped by a flush or a full queue included: the line
// monitor's record of what came in. Called on the UI thread, also during
// pauses and reads, so it must only record. `arrived` (clk::now() seconds) is
// when the first of the bytes came: for the first bytes after a write, the
// moment the device had them, even if the window was busy painting then; for
// the others, when they were taken.
using ReceiveTap = void (*)(int port, const std::uint8_t *bytes, int count, double arrived);
void set_receive_tap(ReceiveTap tap);

// Bytes taken from the device since the port opened that found the input
// queue full and were dropped (the receive tap saw them all the same).
std::uint64_t dropped_input(int port);

// Why the last open of the port failed, why it closed by itself, or why the
// exchange under way failed (its device stopped taking bytes), in one line;
// empty when it opened, is still open and nothing failed.
std::string open_failure(int port);

// What became of the device a port had open. A device that hangs up or
// vanishes (read error, hang-up, its node gone) is `lost` at once: the port
// closes and open_failure() says the adapter was unplugged. It is `back` once
// the same device can be opened again: its mapped path, or the
// /dev/serial/by-id/ name it had. A successful open makes it `present`.
enum class Device { present, lost, back };
Device device(int port);
// Called through the callback gate each time a port's device is lost or
// comes back; the callback asks device() which.
using DeviceCallback = void (*)();
void watch_devices(DeviceCallback cb);
// The device path COMn maps to.
std::string device_path(int port);
} // namespace serial
