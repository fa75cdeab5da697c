// A command's conversation with the server of a remote root.
//
// Behind `Client`, from the wire upwards:
//
//   transport    the socket, and being let in (`passwords`)
//   connection   lines and counted bytes, over a `buffer` each way (`compression`, `gzip_image`),
//                and which requests the server takes (`request_table`)
//   sender       the requests that describe the working copy
//   responses    the table of responses, with their handlers in `output_responses`,
//                `file_responses` and `admin_responses`; `response_directory` takes a handler to
//                its directory, if the `path_guard` permits
//   scope        what the requests establish and the responses rely on
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "workdir/ignore.h"
#include "workdir/wrappers.h"

namespace zeb {

struct SendOptions {
  bool local = false;
  bool aflag = false;
  bool dirs_wanted = false;  ///< The command may create directories.
  bool force = false;        ///< Send the contents of unchanged files too.
  bool names_only = false;   ///< The server needs to know which files changed, not how.
  /// The files are being committed. One that is edited after it was sent will stay as it is, and
  /// count as modified, whatever the server answers.
  bool committing = false;
};

/// One connection. A command queues its requests, ends with the one that names it, and lets the
/// responses change the working copy. Failures of the connection are fatal.
///
/// The responses may touch only what lies within the starting directory or within a name that
/// the command has given to `send_file_names` or `allow_path`.
class Client {
 public:
  /// Connects and runs the opening exchange.
  static Client start_server(IgnoreList ignored = IgnoreList::ign_setup(),
                             Wrappers wrappers = Wrappers::wrap_setup());
  Client(Client&&) noexcept;
  ~Client();

  bool supported_request(std::string_view name) const;

  /// Queues the bytes as they are.
  void send_to_server(std::string_view bytes);

  void send_arg(std::string_view text);
  /// Sends `option` if it is `set`.
  void send_flag(bool set, std::string_view option);
  /// Sends both, or nothing when there is no value.
  void option_with_arg(std::string_view option, const MaybeString& value);
  /// Sends each of the words between blanks.
  void send_option_string(std::string_view text);
  /// Sends -D with an RCS date, or nothing when there is none.
  void client_senddate(const MaybeString& date);
  /// Sends the wrappers' keyword modes as -W options.
  void wrap_send();

  /// Sends names of working files and directories as arguments.
  void send_file_names(const Arguments& names);
  /// Walks through them, and sends directories, entries, contents and pending notifications.
  void send_files(const Arguments& names, const SendOptions& options);
  /// From here on these files pass for missing, so that the server sends the whole of them. Each
  /// stays until its successor has arrived. One that shows a change is sent as usual.
  void report_as_lost(const Arguments& files);
  /// Says which directory the next requests are about. Its `ZEB` lies in `directory`, or in the
  /// current one if that is empty.
  void send_a_repository(const std::string& directory, const std::string& repository,
                         const std::string& update_dir);
  /// Walks through the names and sends nothing but pending notifications. Returns an error count.
  int send_notifications(const Arguments& names, bool local);

  /// A file that is neither in the entries nor ignored.
  struct Questionable {
    std::string update_dir;
    std::string repository;
    std::string file;
  };
  /// Leaves it to the server to report the file, or else prints the `?` line.
  void send_questionable(const Questionable& questionable);

  void send_init_command();

  /// Import: the directory to import into, then each file of the current directory, then the end.
  void client_import_setup(const std::string& repository);
  void client_process_import_file(const std::string& file, const std::string& repository,
                                  bool all_binary);
  void client_import_done();

  /// Checkout and export: asks which paths the modules stand for, and later sends the module
  /// names with what is here already. Without expansion, only the last of the three is called.
  void client_expand_modules(const Arguments& modules);
  void client_send_expansions(bool local, const MaybeString& where);
  void client_nonexpanded_setup();

  /// Lets the responses write within a path that the user named, wherever it lies.
  void allow_path(const std::string& path);
  /// Removes the directories that are left empty, when the connection closes.
  void client_prune_dirs();

  /// Acts on the responses up to `ok` or `error`, and returns 0 for success, 1 for failure.
  int get_server_responses();
  /// The same, and closes the connection. The starting directory is current afterwards.
  int get_responses_and_close();
  /// Sends the request that names the command, then `get_responses_and_close`.
  int finish(std::string_view request);

  /// The files, from the starting directory, that a patch could not bring up to date.
  const Arguments& failed_patches() const;
  /// Whether a file that the server sent could not be written, which no refetch makes good.
  bool failure_exit() const;

 private:
  struct Parts;
  explicit Client(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
};

}  // namespace zeb
