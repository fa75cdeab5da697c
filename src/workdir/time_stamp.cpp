/*
 * Turns modification times into text of a fixed form and back, so that an entry's time can be
 * compared with a file's as a string. The UTC and local stamps share one formatter and differ only
 * in the function that breaks the time down.
 */
#include "workdir/time_stamp.h"

#include <algorithm>
#include <array>

#include "platform/filesystem.h"

namespace zeb {
namespace {

constexpr const char* layout = "%a %b %e %H:%M:%S %Y";
constexpr std::size_t stamp_length = 24;

std::string stamp_of(std::time_t time, std::tm* (*break_down)(const std::time_t*, std::tm*)) {
  std::tm fields{};
  // A time that has no calendar form is written as its plain number.
  if (!break_down(&time, &fields)) return std::to_string(time);
  std::array<char, 64> text;
  const std::size_t length = std::strftime(text.data(), text.size(), layout, &fields);
  // A four-digit year makes 3+1+3+1+2+1+8+1+4 = 24 characters; anything longer is cut.
  return {text.data(), std::min(length, stamp_length)};
}

}  // namespace

std::string stamp_of_time(std::time_t time) { return stamp_of(time, ::gmtime_r); }

MaybeString time_stamp(const std::string& file) {
  const auto status = file_status(file);
  return status ? MaybeString(stamp_of_time(status->st_mtime)) : std::nullopt;
}

MaybeString local_time_stamp(const std::string& file) {
  const auto status = file_status(file);
  return status ? MaybeString(stamp_of(status->st_mtime, ::localtime_r)) : std::nullopt;
}

std::optional<std::time_t> time_of_stamp(const std::string& stamp) {
  std::tm fields{};
  const char* rest = ::strptime(stamp.c_str(), layout, &fields);
  if (!rest || *rest != '\0') return std::nullopt;
  return ::timegm(&fields);
}

}  // namespace zeb
