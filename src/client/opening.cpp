/*
 * Sends the first requests of a connection in an order that matters. The root and the responses
 * known to the client go first, then the question of which requests are valid. Its answer has to
 * be read before the later steps, since each of them asks `supported_request` what it may send.
 */
#include "client/opening.h"

#include <array>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "repository/root.h"

namespace zeb {
namespace {

void send_global_options(Connection& connection) {
  const Settings& now = settings();
  const std::array<std::pair<bool, const char*>, 6> options = {{{now.noexec, "-n"},
                                                                {now.quiet, "-q"},
                                                                {now.really_quiet, "-Q"},
                                                                {!now.zebwrite, "-r"},
                                                                {now.trace, "-t"},
                                                                {now.logoff, "-l"}}};
  for (const auto& [in_force, option] : options) {
    // Support is asked for only when an option is in force, so an older server will do as long as
    // none is.
    if (!in_force) continue;
    if (!connection.supported_request("Global_option")) {
      fatal("This server does not support the global %s option.", option);
    }
    connection.send_line("Global_option ", option);
  }
}

/// The commands that bring new files in need the keyword modes that the repository gives them.
void ask_for_wrappers(Connection& connection, Responses& responses) {
  const std::string& command = settings().command_name;
  if (command != "import" && command != "add") return;
  if (!connection.supported_request("wrapper-sendme-rcsOptions")) return;
  connection.send_line("wrapper-sendme-rcsOptions");
  if (responses.get_server_responses() != 0) fatal("error reading from server");
}

void start_compression(Connection& connection) {
  const int level = settings().gzip_level;
  if (level == 0) return;
  // Compression of the whole stream is preferred to that of single files. Either way the request
  // is sent before compression is switched on.
  if (connection.supported_request("Gzip-stream")) {
    connection.send_line("Gzip-stream ", std::to_string(level));
    connection.compress_streams(level);
  } else if (connection.supported_request("gzip-file-contents")) {
    connection.send_line("gzip-file-contents ", std::to_string(level));
    connection.compress_files(level);
  } else {
    zeb_outerr("server doesn't support gzip-file-contents\n");
    // The setting is shared, so later readers of the level also see that nothing is compressed.
    settings().gzip_level = 0;
  }
}

}  // namespace

void run_opening_exchange(Connection& connection, Responses& responses) {
  // For `init` no root is announced.
  if (settings().command_name != "init") connection.send_line("Root ", root().directory);
  connection.send_line("Valid-responses", response_names());
  connection.send_line("valid-requests");
  if (responses.get_server_responses() != 0) error_exit();

  send_global_options(connection);
  ask_for_wrappers(connection, responses);
  if (settings().zebencrypt) fatal("This client does not support encryption");
  start_compression(connection);
  if (settings().zebauthenticate) fatal("This client does not support stream authentication");
  // This return skips whatever follows it, so a step that does not depend on `Set` belongs above.
  if (!connection.supported_request("Set")) return;
  for (const auto& [name, value] : settings().variable_list) {
    connection.send_line("Set ", concat(name, "=", value));
  }
}

}  // namespace zeb
