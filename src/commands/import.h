// What the pieces of the import command share.
#pragma once

#include <string>

#include "base/sink.h"
#include "base/strings.h"
#include "rcs/new_file.h"
#include "workdir/ignore.h"
#include "workdir/wrappers.h"

namespace zeb {

struct ImportOptions {
  IgnoreList ignored = {};
  Wrappers wrappers = {};
  VendorBranch vendor = {.number = "1.1.1"};
  MaybeString keyword_mode = {};
  bool use_file_modtime = false;
  MaybeString message = {};
  std::string module = {};      ///< The repository directory as it was typed.
  std::string repository = {};  ///< Its full path.
};

/// Tells the user how the import goes, and keeps the same for the loginfo filters.
class ImportLog : public Sink {
 public:
  explicit ImportLog(const ImportOptions& options);

  /// The status line of a file that belongs in `repository`.
  void add_log(char letter, const std::string& repository, const std::string& file);
  void complain(int errnum, const std::string& message);
  void summarize();

  void write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }

 private:
  void tell(std::string_view text);

  const ImportOptions& options_;
  std::string text_;
  int conflicts_ = 0;
};

/// Says, in an error, why each tag of the import may not be bound in the RCS file of `file` in
/// `repository`, if it has one. Returns the number of tags refused.
int tag_refusals(const std::string& file, const std::string& repository,
                 const VendorBranch& vendor);

/// Puts a file of the current directory on the vendor branch of its RCS file in `repository`,
/// which the caller has locked. A new RCS file may not have reached the disk yet.
/// Returns an error count.
int process_import_file(const std::string& file, const std::string& repository,
                        const ImportOptions& options, ImportLog& log);

}  // namespace zeb
