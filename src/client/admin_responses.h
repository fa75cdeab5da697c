// The responses about a directory's administrative files, about modules and about wrappers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/response_directory.h"

namespace zeb {

class AdminResponses {
 public:
  AdminResponses(Connection& connection, Scope& scope, ResponseDirectory& directory)
      : connection_(connection), scope_(scope), directory_(directory) {}

  void handle_set_static_directory(std::string_view directory);
  void handle_clear_static_directory(std::string_view directory);
  void handle_set_sticky(std::string_view directory);
  void handle_clear_sticky(std::string_view directory);
  void handle_template(std::string_view directory);
  void handle_set_checkin_prog(std::string_view directory);
  void handle_set_update_prog(std::string_view directory);
  void handle_notified(std::string_view directory);
  void handle_module_expansion(std::string_view path);
  void handle_wrapper_rcs_option(std::string_view line);

  /// Records the modules' programs, whose directories may not have existed when they came.
  /// The starting directory must be current.
  void do_deferred_progs();

  const Arguments& module_expansions() const { return expansions_; }

 private:
  struct Program {
    std::string path;  // Of the file that is to hold it.
    std::string command;
  };

  bool enter_unless(bool unwanted, std::string_view directory);
  bool is_zebroot_level(std::string_view directory) const;
  void defer_program(std::string_view directory, const char* file);

  Connection& connection_;
  Scope& scope_;
  ResponseDirectory& directory_;
  std::vector<Program> programs_;
  Arguments expansions_;
};

}  // namespace zeb
