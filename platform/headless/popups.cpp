// Headless popups: recorded, and answered from the test's script.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/popup.h"

#include <deque>

namespace {
std::vector<headless::Popup> shown;
std::deque<bool> confirm_answers;
std::deque<std::optional<std::string>> file_answers;
} // namespace

namespace headless::detail {
void reset_popups()
{
    shown.clear();
    confirm_answers.clear();
    file_answers.clear();
}
} // namespace headless::detail

namespace headless {
const std::vector<Popup> &popups() { return shown; }
void clear_popups() { shown.clear(); }
void answer_confirm(bool yes) { confirm_answers.push_back(yes); }
void answer_file(std::optional<std::string> path) { file_answers.push_back(std::move(path)); }
} // namespace headless

namespace popup {
void message(std::string_view title, std::string_view text)
{
    shown.push_back({headless::Popup::message, std::string(title), std::string(text), {}});
}

bool confirm(std::string_view title, std::string_view text)
{
    shown.push_back({headless::Popup::confirm, std::string(title), std::string(text), {}});
    if (confirm_answers.empty())
        return true;
    bool yes = confirm_answers.front();
    confirm_answers.pop_front();
    return yes;
}

std::optional<std::string> choose_file(const FileChoice &choice)
{
    shown.push_back({headless::Popup::file, choice.title, choice.accept_label, choice});
    if (file_answers.empty())
        return std::nullopt;
    auto answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}
} // namespace popup
