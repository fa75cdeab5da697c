// The requests that this client knows, and which of them a server takes.
#pragma once

#include <string_view>
#include <vector>

namespace zeb {

class RequestTable {
 public:
  /// Takes note of the names that the server lists; it is fatal if an essential one is missing.
  /// Returns the requests that are to be sent at once, to switch a feature on.
  std::vector<std::string_view> handle_valid_requests(std::string_view names);

  bool supported_request(std::string_view name) const;

 private:
  std::vector<std::string_view> supported_;
};

}  // namespace zeb
