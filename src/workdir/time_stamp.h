// Modification times as entries record them, as in "Sun Sep  9 01:46:40 2001".
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "base/strings.h"

namespace zeb {

/// Any moment in that form, in UTC.
std::string stamp_of_time(std::time_t time);

/// The file's modification time, in UTC; nothing if there is no such file.
MaybeString time_stamp(const std::string& file);

/// The same in local time, which is what old entries hold.
MaybeString local_time_stamp(const std::string& file);

/// The moment that a `time_stamp` names; nothing for the texts that stand in for one.
std::optional<std::time_t> time_of_stamp(const std::string& stamp);

}  // namespace zeb
