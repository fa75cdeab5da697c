// Dates as people write them: "yesterday", "2 days ago", "June 5, 1997 10:30 pm", "1997-05-17".
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

/// The moment that `text` names as seen from `now`; nothing if it names none.
std::optional<std::time_t> get_date(std::string_view text, std::time_t now = std::time(nullptr));

/// The same as an RCS date. A text that names no moment is fatal.
std::string Make_Date(const std::string& text);

}  // namespace zeb
