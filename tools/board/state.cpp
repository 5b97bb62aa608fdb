// State text, power-on values and atomic file rewrites.
#include "state.h"

#include <cstdio>
#include <unistd.h>

// Resets the simulated board's motor settings, renders the whole board as key=value text and
// writes that text to disk. A power-on puts the stepper and both DC channels back to their
// defaults and bumps the generation, but leaves the firmware image and the line and bell counters
// as they were. The state text is built completely in memory first, then written beside the target
// and renamed over it.
void power_on(Board &b)
{
    b.stepper = StepperState{};
    b.a = DcChannel{};
    b.b = DcChannel{};
    ++b.generation;
}

// Each line counts one more than its length, as for a line end: lines of 10 and 4 characters give
// 16, an empty image 0.
int64_t image_bytes(const FirmwareState &f)
{
    int64_t n = 0;
    for (const std::string &line : f.image)
        n += static_cast<int64_t>(line.size()) + 1;
    return n;
}

namespace {

void put(std::string &out, const char *key, int64_t value)
{
    out += key;
    out += '=';
    out += std::to_string(value);
    out += '\n';
}

void put_channel(std::string &out, const char *name, const DcChannel &c)
{
    std::string prefix = name;
    put(out, (prefix + ".on").c_str(), c.on);
    put(out, (prefix + ".dir").c_str(), c.dir);
    put(out, (prefix + ".voltage").c_str(), c.voltage);
    put(out, (prefix + ".limit").c_str(), c.limit);
}

} // namespace

std::string format_state(const Board &b)
{
    std::string out;
    put_channel(out, "a", b.a);
    put_channel(out, "b", b.b);
    const StepperState &s = b.stepper;
    put(out, "stepper.accel", s.accel);
    put(out, "stepper.decel", s.decel);
    put(out, "stepper.speed", s.speed);
    put(out, "stepper.direction", s.direction);
    out += s.half_step ? "stepper.step_mode=half\n" : "stepper.step_mode=full\n";
    put(out, "stepper.atork", s.atork);
    put(out, "stepper.rtork", s.rtork);
    put(out, "stepper.dtork", s.dtork);
    put(out, "stepper.htork", s.htork);
    out += s.position_mode ? "stepper.mode=pos\n" : "stepper.mode=vel\n";
    put(out, "stepper.wait", s.wait_ms);
    // Reads 1 while moves are still pending, even if none is going at that moment.
    put(out, "stepper.running", s.going || s.moves_pending > 0);
    put(out, "stepper.enabled", s.enabled);
    put(out, "stepper.position", s.position);
    put(out, "stepper.moves", s.moves);
    put(out, "stepper.bells", b.bells);
    const FirmwareState &f = b.firmware;
    put(out, "firmware.loading", f.loading);
    put(out, "firmware.loaded_lines", static_cast<int64_t>(f.image.size()));
    put(out, "firmware.loaded_bytes", image_bytes(f));
    put(out, "firmware.refused_lines", f.refused);
    put(out, "firmware.end_record", f.end_record);
    put(out, "firmware.loads_completed", f.loads_completed);
    put(out, "lines.received", b.lines);
    put(out, "lines.unknown", b.unknown);
    return out;
}

bool write_file_atomic(const std::string &path, const std::string &text)
{
    // Same directory as the target, since a rename cannot cross file systems; the process id keeps
    // two simulators' temporary files apart.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so the file is closed even after a short write; it also
    // reports errors from flushing buffered data.
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

void write_state(const Board &b, const std::string &path)
{
    if (!path.empty())
        write_file_atomic(path, format_state(b));
}
