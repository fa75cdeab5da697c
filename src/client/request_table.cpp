#include "client/request_table.h"

#include <algorithm>
#include <array>

#include "base/messages.h"
#include "base/strings.h"

namespace zeb {
namespace {

enum class Need { essential, optional, enable };

struct Request {
  std::string_view name;
  Need need = Need::optional;
};

constexpr auto requests = std::to_array<Request>({
    {"Root", Need::essential},
    {"Valid-responses", Need::essential},
    {"valid-requests", Need::essential},
    {"Repository"},
    {"Directory", Need::essential},
    {"Max-dotdot"},
    {"Static-directory"},
    {"Sticky"},
    {"Checkin-prog"},
    {"Update-prog"},
    {"Entry", Need::essential},
    {"Kopt"},
    {"Modified", Need::essential},
    {"Is-modified"},
    {"UseUnchanged", Need::enable},
    {"Unchanged", Need::essential},
    {"Notify"},
    {"Questionable"},
    {"Case"},
    {"Argument", Need::essential},
    {"Argumentx", Need::essential},
    {"Global_option"},
    {"Gzip-stream"},
    {"wrapper-sendme-rcsOptions"},
    {"Set"},
    {"expand-modules"},
    {"ci", Need::essential},
    {"co", Need::essential},
    {"update", Need::essential},
    {"diff"},
    {"log"},
    {"add"},
    {"remove"},
    {"update-patches"},
    {"gzip-file-contents"},
    {"status"},
    {"rdiff"},
    {"tag"},
    {"rtag"},
    {"import"},
    {"admin"},
    {"export"},
    {"history"},
    {"release"},
    {"watch-on"},
    {"watch-off"},
    {"watch-add"},
    {"watch-remove"},
    {"watchers"},
    {"editors"},
    {"init"},
    {"annotate"},
    {"noop"},
});

const Request* find_request(std::string_view name) {
  const auto row = std::ranges::find(requests, name, &Request::name);
  return row == requests.end() ? nullptr : &*row;
}

}  // namespace

std::vector<std::string_view> RequestTable::handle_valid_requests(std::string_view names) {
  std::vector<std::string_view> enabled;
  for (const std::string_view name : split(names, ' ')) {
    const Request* request = find_request(name);
    if (!request || supported_request(name)) continue;
    (request->need == Need::enable ? enabled : supported_).push_back(request->name);
  }
  for (const auto& [name, need] : requests) {
    if (need == Need::essential && !supported_request(name)) {
      fatal("request `%s' not supported by server", std::string(name).c_str());
    }
  }
  return enabled;
}

bool RequestTable::supported_request(std::string_view name) const {
  if (std::ranges::find(supported_, name) != supported_.end()) return true;
  if (!find_request(name)) fatal("internal error: testing support for unknown option?");
  return false;
}

}  // namespace zeb
