// DC current limit levels of channels A and B: button groups and the limit lines.
#include "dc/dc.h"

#include "link/link.h"
#include "platform/ui.h"

std::int32_t current_dc1 = 1, current_dc2 = 1;

namespace {
// Indexed by channel (0 A, 1 B).
constexpr const char *dcm_cur_words[] = {"ilima ", "ilimb ", nullptr};
constexpr int channel_count = 2;

// Exactly the stored level's button ends up on; a level the board does not
// know is taken as low.
void show_level(int channel, std::int32_t &level)
{
    const auto &buttons = ctl::dc_current_buttons[static_cast<std::size_t>(channel)];
    for (const auto &button : buttons)
        ui::set_int(button, 0);
    if (level == 2) {
        ui::set_int(buttons[1], 1);
    } else if (level == 3) {
        ui::set_int(buttons[2], 1);
    } else {
        level = 1;
        ui::set_int(buttons[0], 1);
    }
}

int choose_level(Event event, std::int32_t &variable, std::int32_t level, void (*show)(),
                 int channel)
{
    if (event != Event::commit)
        return 0;
    variable = level;
    show();
    send_dcm_cur(channel, variable);
    return 0;
}
} // namespace

void setDcm1Cur() { show_level(0, current_dc1); }
void setDcm2Cur() { show_level(1, current_dc2); }

void send_dcm_cur(int channel_index, std::int32_t level)
{
    // Only the two channels have a word; anything else would read past the table.
    if (channel_index < 0 || channel_index >= channel_count)
        return;
    if (level < 1 || level > 3)
        level = 1;
    tx_cmd_arg(dcm_cur_words[channel_index], level);
}

void send_ilim()
{
    send_dcm_cur(0, current_dc1);
    send_dcm_cur(1, current_dc2);
}

int dcm1_cur_low(Event event) { return choose_level(event, current_dc1, 1, setDcm1Cur, 0); }
int dcm1_cur_med(Event event) { return choose_level(event, current_dc1, 2, setDcm1Cur, 0); }
int dcm1_cur_hi(Event event) { return choose_level(event, current_dc1, 3, setDcm1Cur, 0); }
int dcm2_cur_low(Event event) { return choose_level(event, current_dc2, 1, setDcm2Cur, 1); }
int dcm2_cur_med(Event event) { return choose_level(event, current_dc2, 2, setDcm2Cur, 1); }
int dcm2_cur_hi(Event event) { return choose_level(event, current_dc2, 3, setDcm2Cur, 1); }
