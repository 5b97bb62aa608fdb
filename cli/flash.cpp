// flash: the image checked as the download checks it, the download with the
// window's pacing and acknowledges, then the revision the board now reports.
#include "cli/commands.h"

#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/cli/cli_backend.h"
#include "platform/dispatch.h"
#include "platform/serial.h"
#include "shared/shared.h"

#include <filesystem>

namespace cli {
void flash(Port &port, const Step &step)
{
    const std::string &image = step.args[0];
    if (!port.check_image(image))
        return;
    cli_backend::map_file("stepper.s19", std::filesystem::absolute(image).string());
    download_needs_reset_answer = true;
    dispatch::run(fw_upgrade_2);
    const int records = acknowledged_records();
    port.step.extra = "\"records\":" + std::to_string(records);
    if (port.interrupted())
        return;
    switch (last_download_result()) {
    case DownloadResult::completed:
        break;
    case DownloadResult::image_missing:
        // The file changed since it was checked, or went.
        port.check_image(image);
        if (!port.failed())
            port.fail(input_refused, image + ": refused by the download's check");
        return;
    default: {
        // A board that did not answer "reset" got nothing more; past it, any
        // failure is the download's.
        const int s = port.link_status();
        if (s == link_lost || s == cannot_open || s == busy || !board_waits_in_loader()) {
            port.step.exit = s != done ? s : no_answer;
            return;
        }
        const std::string why = serial::open_failure(com_port);
        port.fail(download_incomplete, "download not completed after " + std::to_string(records) +
                                           " records" + (why.empty() ? "" : ": " + why));
        return;
    }
    }
    // Completed: the board is asked again what it now runs.
    RevisionCheck check = RevisionCheck::none;
    if (!port.check_revision_again(check))
        return;
    if (check == RevisionCheck::none)
        port.fail(no_answer, "no revision reply after the download");
    else if (check != RevisionCheck::expected &&
             !(port.o.any_revision && check == RevisionCheck::other_revision))
        port.fail(revision_refused,
                  "after the download the board reports " +
                      std::string(check == RevisionCheck::invalid_firmware ? "invalid firmware "
                                                                           : "revision ") +
                      quoted_bytes(port.r.revision));
}

std::vector<std::string> flash_plan(Port &port, const Step &step)
{
    std::string image;
    if (!port.check_image(step.args[0], &image))
        return {};
    int records = 0;
    for (char c : image)
        records += c == '\n' ? 1 : 0;
    return {"reset", "ud", std::to_string(records) + " records of " + step.args[0], "reset", "rv"};
}
} // namespace cli
