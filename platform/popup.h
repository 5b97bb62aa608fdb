// Modal popups. Lower layers report through these so tests can answer them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace popup {
// `detail`, when given, is shown under the text (the reason behind a failure).
void message(std::string_view title, std::string_view text, std::string_view detail = {});
// Which answer Enter gives. A question whose Yes cannot be undone (a
// reflash, settings replaced) takes No.
enum class Default { yes, no };
// True for Yes; `detail`, when given, is shown under the question.
bool confirm(std::string_view title, std::string_view text, Default preferred = Default::yes,
             std::string_view detail = {});

struct FileChoice {
    std::string title;           // "Load settings" / "Save settings"
    std::string accept_label;    // label of the confirming button
    std::string folder;          // folder shown first
    std::string default_pattern; // "*.ini"
    std::string type_list;       // "*.ini;*.txt"
    bool saving = false;
};
// Full path of the chosen file, or nothing when cancelled.
std::optional<std::string> choose_file(const FileChoice &choice);
} // namespace popup
