// Reading responses and handing each to its handler.
#pragma once

#include <string>

#include "client/admin_responses.h"
#include "client/file_responses.h"
#include "client/output_responses.h"
#include "client/response_directory.h"

namespace zeb {

/// The names of all the responses that this client understands, each behind a blank.
std::string response_names();

/// The handlers, by subject. With a connection over buffers in memory they need no server.
struct Responses {
  Responses(Connection& connection, Scope& scope) : connection(connection), scope(scope) {}
  Responses(const Responses&) = delete;
  Responses& operator=(const Responses&) = delete;

  /// Acts on the responses up to `ok` or `error`, and returns 0 for success, 1 for failure.
  /// Their paths start from the current directory, which is current again afterwards.
  int get_server_responses();

  Connection& connection;
  Scope& scope;
  ResponseDirectory directory{connection, scope};
  OutputResponses output{connection};
  FileResponses files{connection, scope, directory, output};
  AdminResponses admin{connection, scope, directory};
};

}  // namespace zeb
