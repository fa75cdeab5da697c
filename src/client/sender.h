// The requests that carry arguments and the state of the working copy. `Client` describes them.
#pragma once

#include <string>
#include <string_view>

#include "client/client.h"
#include "client/connection.h"
#include "client/scope.h"
#include "workdir/ignore.h"
#include "workdir/walker.h"

namespace zeb {

class Sender {
 public:
  Sender(Connection& connection, Scope& scope, IgnoreList ignored)
      : connection_(connection), scope_(scope), ignored_(std::move(ignored)) {}

  void send_arg(std::string_view text);
  void send_date(const std::string& date);
  void wrap_send();
  void send_file_names(const Arguments& names);

  void send_a_repository(const std::string& directory, const std::string& repository,
                         const std::string& update_dir);
  /// Announces the starting directory, which is where a command's request must find the server.
  void send_top_directory();
  /// The next directory is announced even if it is the same as the last.
  void forget_directory() { announced_ = {}; }

  void send_files(const Arguments& names, const SendOptions& options);
  int send_notifications(const Arguments& names, bool local);
  void send_questionable(const Client::Questionable& questionable);
  void send_import_file(const std::string& file, const std::string& repository, bool all_binary);

 private:
  struct Directory {
    std::string repository = {};
    std::string update_dir = {};

    bool operator==(const Directory&) const = default;
  };

  void send_repository(const std::string& directory, const Directory& names);
  void send_directory_lines(const Directory& names);
  void send_first_line(const char* request, const std::string& path);

  DirectoryAction send_dirent_proc(const Subdirectory& directory, const SendOptions& options);
  void send_fileproc(const file_context& file, const SendOptions& options);
  void send_keyword_option(const std::string& option);
  Snapshot send_modified(const std::string& name, const std::string& shown,
                         std::string_view options);
  bool reports_itself(const std::string& file, const std::string& update_dir) const;
  void notify_check(const std::string& repository, const std::string& update_dir);

  Connection& connection_;
  Scope& scope_;
  IgnoreList ignored_;
  Directory announced_;
};

}  // namespace zeb
