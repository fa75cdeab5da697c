#include "workdir/time_stamp.h"

#include <algorithm>
#include <array>

#include "platform/filesystem.h"

namespace zeb {
namespace {

constexpr const char* layout = "%a %b %e %H:%M:%S %Y";
constexpr std::size_t stamp_length = 24;

MaybeString stamp_of(const std::string& file,
                     std::tm* (*break_down)(const std::time_t*, std::tm*)) {
  const auto status = file_status(file);
  if (!status) return std::nullopt;
  std::tm fields{};
  if (!break_down(&status->st_mtime, &fields)) return std::to_string(status->st_mtime);
  std::array<char, 64> text;
  const std::size_t length = std::strftime(text.data(), text.size(), layout, &fields);
  return std::string(text.data(), std::min(length, stamp_length));
}

}  // namespace

MaybeString time_stamp(const std::string& file) { return stamp_of(file, ::gmtime_r); }

MaybeString local_time_stamp(const std::string& file) { return stamp_of(file, ::localtime_r); }

std::optional<std::time_t> time_of_stamp(const std::string& stamp) {
  std::tm fields{};
  const char* rest = ::strptime(stamp.c_str(), layout, &fields);
  if (!rest || *rest != '\0') return std::nullopt;
  return ::timegm(&fields);
}

}  // namespace zeb
