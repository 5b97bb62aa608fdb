// Headless popups: recorded, and answered from the test's script.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/popup.h"
#include "platform/ui.h"

#include <deque>

namespace {
std::vector<headless::Popup> shown;

// Member by member: GCC 12 at -O3 misreads a braced list with an empty FileChoice.
void record(headless::Popup::Kind kind, std::string_view title, std::string_view text,
            std::string_view detail = {})
{
    headless::Popup p;
    p.kind = kind;
    p.title = title;
    p.text = text;
    p.detail = detail;
    shown.push_back(std::move(p));
}
// Yes, No, or Esc (No, then the stop key once the running callback ended).
enum class Answer { yes, no, escape };
std::deque<Answer> confirm_answers;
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
void answer_confirm(bool yes) { confirm_answers.push_back(yes ? Answer::yes : Answer::no); }
void answer_confirm_by_escape() { confirm_answers.push_back(Answer::escape); }
void answer_file(std::optional<std::string> path) { file_answers.push_back(std::move(path)); }
} // namespace headless

namespace popup {
void message(std::string_view title, std::string_view text, std::string_view detail)
{
    record(headless::Popup::message, title, text, detail);
}

bool confirm(std::string_view title, std::string_view text, Default preferred,
             std::string_view detail)
{
    record(headless::Popup::confirm, title, text, detail);
    shown.back().default_no = preferred == Default::no;
    if (ui::exit_requested())
        return false;
    if (confirm_answers.empty())
        return true;
    const Answer answer = confirm_answers.front();
    confirm_answers.pop_front();
    // Esc is the stop key in a question too, as the window's popups take it.
    if (answer == Answer::escape)
        headless::detail::stop_key_after_popup();
    return answer == Answer::yes;
}

std::optional<std::string> choose_file(const FileChoice &choice)
{
    record(headless::Popup::file, choice.title, choice.accept_label);
    shown.back().choice = choice;
    if (ui::exit_requested() || file_answers.empty())
        return std::nullopt;
    auto answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}
} // namespace popup
