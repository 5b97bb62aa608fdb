// probe: reset the board and read its revision; only the expected revision
// passes, unless any is accepted.
#include "cli/commands.h"

#include "link/link.h"
#include "platform/dispatch.h"

namespace cli {
void probe(Port &port, const Step &)
{
    if (!port.open_only())
        return;
    RevisionCheck check = RevisionCheck::none;
    if (!port.check_revision_again(check))
        return;
    if (check == RevisionCheck::none) {
        port.fail(no_answer, no_revision_reason);
        return;
    }
    const char *firmware = check == RevisionCheck::expected         ? "expected"
                           : check == RevisionCheck::other_revision ? "another revision"
                                                                    : "invalid firmware";
    port.step.extra = std::string("\"firmware\":") + quoted(firmware);
    if (check != RevisionCheck::expected)
        port.step.note = firmware;
    if (check != RevisionCheck::expected && !port.o.any_revision)
        port.fail(revision_refused, std::string(firmware) + ": " + quoted_bytes(port.r.revision) +
                                        " is not the revision this program works with");
}

std::vector<std::string> probe_plan(Port &, const Step &) { return {"reset", "rv"}; }
} // namespace cli
