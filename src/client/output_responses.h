// The responses that are text for the user.
#pragma once

#include <string_view>

#include "base/strings.h"
#include "client/connection.h"

namespace zeb {

class OutputResponses {
 public:
  explicit OutputResponses(Connection& connection) : connection_(connection) {}

  void handle_error(std::string_view text);
  void handle_m(std::string_view text);
  void handle_mbinary(std::string_view text);
  void handle_e(std::string_view text);
  void handle_f(std::string_view text);
  void handle_mt(std::string_view text);

  /// A server may name a file before sending it, and leave the verdict to the client.
  /// Prints the `letter` and that name, if there is one, and forgets it.
  void report_updated(char letter = 'U');
  void forget_updated() { updated_name_.reset(); }

 private:
  Connection& connection_;
  bool within_updated_ = false;
  MaybeString updated_name_;
};

}  // namespace zeb
