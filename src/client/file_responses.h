// The responses that change working files and their entries.
//
// A file is replaced in one step, and only by contents that have arrived whole and passed their
// checksum.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "client/checksum.h"
#include "client/output_responses.h"
#include "client/response_directory.h"
#include "platform/transient.h"

namespace zeb {

/// What tells one response with an entry line from another.
struct UpdateKind {
  enum class Contents { none, whole_file, patch, rcs_diff };
  enum class Existence { either, must_be_new, should_exist };

  Contents contents = Contents::none;
  Existence existence = Existence::either;
  const char* fixed_stamp = nullptr;  ///< Recorded in place of the file's own.
};

class FileResponses {
 public:
  FileResponses(Connection& connection, Scope& scope, ResponseDirectory& directory,
                OutputResponses& output)
      : connection_(connection), scope_(scope), directory_(directory), output_(output) {}

  void update_entries(std::string_view directory, const UpdateKind& kind);
  void handle_checksum(std::string_view text);
  void handle_mode(std::string_view text);
  void handle_mod_time(std::string_view text);
  void handle_copy_file(std::string_view directory);
  void handle_removed(std::string_view directory);
  void handle_remove_entry(std::string_view directory);

  /// Whether a file that the server sent could not be written.
  bool failure_exit() const { return failure_exit_; }
  const Arguments& failed_patches() const { return failed_patches_; }

 private:
  /// What earlier responses have said about the next file.
  struct Stored {
    std::optional<Checksum> checksum = {};
    MaybeString mode = {};
    std::optional<std::time_t> modtime = {};
  };

  void keep_edited_file(const Target& target, const UpdateKind& kind, Entnode entry);
  bool receive(const Target& target, const UpdateKind& kind, Mode mode);
  bool may_be_written(const Target& target, const UpdateKind& kind);
  void receive_whole_file(const Target& target, const SizeLine& size, Replacement& file);
  bool receive_patch(const Target& target, const SizeLine& size, Mode mode, Replacement& file);
  bool receive_rcs_diff(const Target& target, const SizeLine& size, Mode mode, Replacement& file);
  void require_original(const Target& target) const;
  bool commit_patched(const Target& target, bool applied, const CheckedSink& checked,
                      Replacement& file);
  bool leads_out_of_bounds(const Target& target) const;
  void check_link(const Target& target) const;
  void apply_stored_attributes(const Target& target) const;

  Connection& connection_;
  Scope& scope_;
  ResponseDirectory& directory_;
  OutputResponses& output_;
  Stored stored_;
  bool failure_exit_ = false;
  Arguments failed_patches_;
};

}  // namespace zeb
