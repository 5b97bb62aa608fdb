// The simulated board's state: what the command lines change and the state file shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StepperState {
    int64_t accel = 1000; // steps/s^2
    int64_t decel = 1000; // steps/s^2
    int64_t speed = 500;  // steps/s
    int direction = 1;    // 1 forward ("for"), 0 reverse ("rev")
    bool half_step = false;
    int64_t atork = 0, rtork = 0, dtork = 0, htork = 0;
    bool position_mode = false; // "pos" (indexed moves) or "vel" (continuous)
    int64_t wait_ms = 0;        // "w N": pause before each move
    bool going = false;         // continuous run between "go" and "stop"
    bool enabled = true;        // "off" de-energises the windings
    int64_t position = 0;       // steps, signed by direction
    int moves_pending = 0;      // moves accepted whose end has not come yet
    double busy_until = 0;      // when the last accepted move ends
    int64_t moves = 0;          // "m" lines taken in since power-on
};

struct DcChannel {
    int64_t dir = 0;
    int64_t voltage = 0;
    int64_t limit = 1;
    bool on = false;
};

// Loader state survives "reset": it is the board's flash, not its RAM.
struct FirmwareState {
    bool loading = false;
    std::vector<std::string> image; // accepted lines of the current load
    int64_t lines_seen = 0;         // image lines received in the current load
    int64_t refused = 0;            // of those, not acknowledged
    bool end_record = false;        // an S7/S8/S9 record was accepted
    int64_t loads_completed = 0;
};

struct Board {
    StepperState stepper;
    DcChannel a, b;
    FirmwareState firmware;
    int64_t lines = 0;   // every line received
    int64_t unknown = 0; // command lines the board did not understand
    int64_t bells = 0;   // bells due so far (lost ones included)
    // Bumped by whatever cancels pending moves, so their bells are dropped.
    unsigned generation = 0;
};

// Stepper and DC channels back to their power-on values.
void power_on(Board &b);

// Bytes of the image as written to the image file (lines and LFs).
int64_t image_bytes(const FirmwareState &f);
