/*
 * Holds the conversation with the server on behalf of the commands. start_server connects and runs
 * the opening exchange, which has to come first because later choices depend on the requests that
 * the server supports. A command then sends arguments, file names and files, mostly through the
 * sender, and ends with a request whose responses are read until the server is done. Sender and
 * responses share one connection and one scope, so what is sent can bear on how the answers are
 * treated.
 */
#include "client/client.h"

#include <array>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/responses.h"
#include "client/sender.h"
#include "client/transport.h"
#include "platform/filesystem.h"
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
    if (!in_force) continue;
    // Tested for options in force only, so a server without the request will do as long as none is
    // used.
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
  // The answer is read here, before any other request goes out, so the options are known by the
  // time files are sent.
  if (responses.get_server_responses() != 0) fatal("error reading from server");
}

// Compressing the whole stream is preferred to compressing single files. In both cases the request
// is sent before compression is turned on, so the server can read it as plain text.
void start_compression(Connection& connection) {
  const int level = settings().gzip_level;
  if (level == 0) return;
  if (connection.supported_request("Gzip-stream")) {
    connection.send_line("Gzip-stream ", std::to_string(level));
    connection.compress_streams(level);
  } else if (connection.supported_request("gzip-file-contents")) {
    connection.send_line("gzip-file-contents ", std::to_string(level));
    connection.compress_files(level);
  } else {
    zeb_outerr("server doesn't support gzip-file-contents\n");
    // Lets later code that looks at the level see that nothing is compressed.
    settings().gzip_level = 0;
  }
}

/// Names the root, learns what the server can do, and passes the global options on.
/// A server that cannot do what they ask for is fatal.
void run_opening_exchange(Connection& connection, Responses& responses) {
  // init names its directory in its own request, sent by send_init_command.
  if (settings().command_name != "init") connection.send_line("Root ", root().directory);
  connection.send_line("Valid-responses", response_names());
  connection.send_line("valid-requests");
  // The answer to valid-requests must be in before the steps below, which ask supported_request
  // what they may send.
  if (responses.get_server_responses() != 0) error_exit();

  send_global_options(connection);
  ask_for_wrappers(connection, responses);
  start_compression(connection);
  // Without the request the user's variables are left out silently, unlike the global options.
  if (!connection.supported_request("Set")) return;
  for (const auto& [name, value] : settings().variable_list) {
    connection.send_line("Set ", concat(name, "=", value));
  }
}

}  // namespace

// Members are built in the order of declaration, whatever the constructor's list says: the
// connection needs the transport, and the sender and responses need the connection and the scope.
// Destruction runs the other way, so nothing outlives what it refers to. Keep this order when
// adding members.
struct Client::Parts {
  Parts(IgnoreList ignored, Wrappers wrappers)
      : scope{.wrappers = std::move(wrappers)}, sender(connection, scope, std::move(ignored)) {}

  Transport transport;
  Connection connection{transport.to_server(), transport.from_server()};
  Scope scope;
  Sender sender;
  Responses responses{connection, scope};
  Arguments modules;
};

// The parts stay at one address behind the pointer, so the references among them survive a move of
// the Client.
Client::Client(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Client::Client(Client&&) noexcept = default;
// Defined here because destroying the parts needs the complete type, which this file alone
// declares in full.
Client::~Client() = default;

Client Client::start_server(IgnoreList ignored, Wrappers wrappers) {
  auto parts = std::make_unique<Parts>(std::move(ignored), std::move(wrappers));
  run_opening_exchange(parts->connection, parts->responses);
  return Client(std::move(parts));
}

bool Client::supported_request(std::string_view name) const {
  return parts_->connection.supported_request(name);
}

void Client::send_to_server(std::string_view bytes) { parts_->connection.send_to_server(bytes); }

void Client::send_arg(std::string_view text) { parts_->sender.send_arg(text); }

void Client::send_flag(bool set, std::string_view option) {
  if (set) send_arg(option);
}

// An option and its value go as two separate arguments. No value sends neither, while an empty one
// is still sent.
void Client::option_with_arg(std::string_view option, const MaybeString& value) {
  if (!value) return;
  send_arg(option);
  send_arg(*value);
}

void Client::send_option_string(std::string_view text) {
  for (const std::string& word : line2argv(text, " ")) send_arg(word);
}

void Client::client_senddate(const MaybeString& date) {
  if (date) parts_->sender.send_date(*date);
}

void Client::wrap_send() { parts_->sender.wrap_send(); }

void Client::send_file_names(const Arguments& names) {
  // The names are allowed in the guard before the server hears of them, since its responses are
  // checked against that guard.
  for (const std::string& name : names) allow_path(name);
  parts_->sender.send_file_names(names);
}

void Client::send_files(const Arguments& names, const SendOptions& options) {
  parts_->sender.send_files(names, options);
}

void Client::report_as_lost(const Arguments& files) {
  for (const std::string& file : files) parts_->scope.reported_lost.addnode(tidy_path(file));
}

void Client::send_a_repository(const std::string& directory, const std::string& repository,
                               const std::string& update_dir) {
  parts_->sender.send_a_repository(directory, repository, update_dir);
}

int Client::send_notifications(const Arguments& names, bool local) {
  return parts_->sender.send_notifications(names, local);
}

void Client::send_questionable(const Questionable& questionable) {
  parts_->sender.send_questionable(questionable);
}

void Client::send_init_command() { parts_->connection.send_line("init ", root().directory); }

// Names the repository only while the scope has no top-level one, so it does not replace one
// already set.
void Client::client_import_setup(const std::string& repository) {
  if (!parts_->scope.toplevel_repos) send_a_repository("", repository, "");
}

void Client::client_process_import_file(const std::string& file, const std::string& repository,
                                        bool all_binary) {
  parts_->sender.send_import_file(file, repository, all_binary);
}

void Client::client_import_done() { parts_->sender.send_top_directory(); }

// Keeps the modules for client_send_expansions, which must come later. The guard is told of them
// first, because each expansion that the server returns is checked against it.
void Client::client_expand_modules(const Arguments& modules) {
  parts_->modules = modules;
  for (const std::string& module : modules) {
    allow_path(module);
    send_arg(module);
  }
  client_nonexpanded_setup();
  parts_->connection.send_line("expand-modules");
  if (get_server_responses() != 0) fatal("cannot expand modules");
  // The directory was named just for this request; forgetting it makes the sender name one afresh
  // for what follows.
  parts_->sender.forget_directory();
}

void Client::client_send_expansions(bool local, const MaybeString& where) {
  if (where) allow_path(*where);
  send_file_names(parts_->modules);
  for (const std::string& expansion : parts_->responses.admin.module_expansions()) {
    // A given `where` takes the place of each expansion's own path. Paths that are not files here
    // are passed over.
    const std::string& path = where ? *where : expansion;
    if (isfile(path)) send_files({path}, {.local = local, .dirs_wanted = true});
  }
  client_nonexpanded_setup();
}

void Client::client_nonexpanded_setup() { send_a_repository("", root().directory, ""); }

void Client::allow_path(const std::string& path) { parts_->scope.guard.allow(path); }

void Client::client_prune_dirs() { parts_->scope.pruning.enable(); }

int Client::get_server_responses() { return parts_->responses.get_server_responses(); }

// The programs wait until all responses are in, as their directories may be created by those. They
// are written before pruning, which could remove such a directory and make the write fatal. The
// connection is shut down while the transport beneath it is still open.
int Client::get_responses_and_close() {
  const int result = get_server_responses();
  parts_->responses.admin.do_deferred_progs();
  parts_->scope.pruning.process_prune_candidates();
  parts_->connection.shutdown();
  parts_->transport.close();
  return result;
}

// The request goes last, after the arguments and files that it is to act on. The client cannot be
// used for another request afterwards, since the connection is closed.
int Client::finish(std::string_view request) {
  parts_->connection.send_line(request);
  return get_responses_and_close();
}

const Arguments& Client::failed_patches() const { return parts_->responses.files.failed_patches(); }

bool Client::failure_exit() const { return parts_->responses.files.failure_exit(); }

}  // namespace zeb
