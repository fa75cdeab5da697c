// Log messages: editing them, verifying them, and handing them to the loginfo filters.
#pragma once

#include <string>
#include <string_view>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

struct log_change {
  enum class Kind { modified, added, removed, title };
  Kind kind;
  MaybeString tag = {};
  MaybeString old_revision = {};
  MaybeString new_revision = {};
};

/// By file name, or by the text of a title.
using ChangeList = List<log_change>;

/// The log message of one command, which may be edited anew for each directory.
/// With a remote root, `repository` is absent.
class LogMessage {
 public:
  explicit LogMessage(MaybeString text = {}) : text_(std::move(text)) {}

  const MaybeString& text() const { return text_; }

  /// Lets the user edit the message. `directory` (if not empty) and `changes` are shown to them.
  void do_editor(const std::string& directory, const MaybeString& repository,
                 const ChangeList& changes);

  /// Ends the program unless the repository's verifymsg script accepts the message.
  void do_verify(const MaybeString& repository);

 private:
  bool edit_once(const std::string& directory, const MaybeString& repository,
                 const ChangeList& changes);
  std::string template_text(const MaybeString& repository);
  void run_editor(const std::string& path, const MaybeString& repository);

  MaybeString text_;
  bool reuse_ = false;  ///< The user wants this message for all remaining directories.
  MaybeString last_template_;
  MaybeString editinfo_editor_;
  MaybeString verifymsg_script_;
};

/// Runs the loginfo filters for the changes to `repository`. Their failure stops nothing.
void Update_Logfile(const std::string& repository, std::string_view message,
                    const ChangeList& changes, const MaybeString& status = {});

}  // namespace zeb
