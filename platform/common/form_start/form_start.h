// The start values a form gives its widgets, read from the form's text
// without making a widget: what a control of a panel not made yet holds.
#pragma once

#include "platform/common/control_state.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace form_start {
struct Form {
    // every named widget's, by objectName, with the toolkit's own defaults
    // where the form says nothing (a spin box 0 to 99, a progress bar 0 to
    // 100 showing none)
    std::map<std::string, control_state::Start> widgets;
    // every menu item's: its check mark as value, whether it is dimmed
    std::map<std::string, control_state::Start> actions;
};
// Nothing when the text does not read as a form.
std::optional<Form> read(std::string_view form);
} // namespace form_start
