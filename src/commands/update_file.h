// What an update does to one file: check it out, merge into it, and join into it.
#pragma once

#include <optional>
#include <string>

#include "commands/update.h"
#include "rcs/lookup.h"
#include "repository/history.h"
#include "workdir/classify.h"

namespace zeb {

/// The changes that -j asks for.
struct Join {
  std::optional<RevisionQuery> from;  ///< Otherwise the ancestor that the file shares with `to`.
  RevisionQuery to;
};

/// Nothing without -j. A faulty date is fatal.
std::optional<Join> parse_join(const Arguments& joins);

/// Prints a line such as `U src/main.c`, unless -Q is in force.
void write_letter(const std::string& fullname, char letter);

/// The operations return error counts. Each replaces the working file in one step, so whatever
/// goes wrong, it is wholly old or wholly new.
class FileUpdate {
 public:
  /// Classifies the file, which is one of the current directory.
  FileUpdate(const file_context& file, UpdateOptions& options, HistoryLog& history);

  /// Does what the file's state calls for.
  int update_file();

  /// Then applies the changes of a join to what that has left.
  int join_file(const Join& join);

 private:
  enum class Adding { no, yes };

  int pipe_file();
  int report_modified();
  void scratch_file();
  int checkout_file(const vers_ts& wanted, Adding adding);
  bool write_revision(const vers_ts& wanted);
  void record_checkout(const vers_ts& wanted, Adding adding);
  int merge_file();
  int replace_nonmergeable();

  void bring_forward();
  void join_removal(const Join& join, const std::string& from);
  int join_addition(const Join& join);
  void report_join(const char* state, const Join& join) const;
  int join_changes(const std::string& from, const std::string& to);
  int join_nonmergeable(const std::string& from, const std::string& to);
  void record_join(bool conflicts);

  bool is_mergeable();
  std::string prepare_merge() const;
  bool merge_revisions(const std::string& from, const std::string& to) const;
  void record_merge(const std::string& version, bool conflicts);
  void distrust_stamp();
  void report_nonmergeable(const std::string& revision, const std::string& backup) const;
  void record_history(char type, const std::string& revision);
  void remove_working_file(const char* failure) const;

  const file_context& file_;
  const char* name_;  // For messages.
  UpdateOptions& options_;
  HistoryLog& history_;
  FileState state_;
  vers_ts version_;
};

}  // namespace zeb
