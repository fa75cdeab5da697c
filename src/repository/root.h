// The root: which repository a command works on, and how it is reached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"

namespace zeb {

enum class Method { local, server, pserver, kserver, gserver, ext };

/// `[:method:][[user@]host:]directory`
struct Root {
  std::string original;  ///< As it was given.
  Method method = Method::local;
  MaybeString username = {};
  MaybeString hostname = {};
  std::string directory = {};

  bool is_remote() const { return method != Method::local; }
};

/// The root in use, which is set once at start-up.
const Root& root();
void set_root(Root root);
void set_local_zebroot(const std::string& directory);

/// Nothing, after a message, for a root that cannot be used.
std::optional<Root> parse_zebroot(const std::string& text);

/// The root that a working directory records (the current one for an empty `directory`).
/// A record that cannot be used is reported and ignored.
MaybeString Name_Root(const std::string& directory, const std::string& update_dir);

/// Records `text` as the root of a working directory, unless -n is in force. Failure is fatal.
void Create_Root(const std::string& directory, const std::string& text);

/// The path of one of the repository's administrative files.
std::string admin_file_path(std::string_view name);

/// A repository directory relative to the root; one that lies elsewhere stays as it is.
std::string Short_Repository(std::string_view repository);

/// A repository directory without separators or `/.` at its end.
std::string Sanitize_Repository_Name(std::string_view repository);

/// The roots given with --allow-root. Only a server would consult them.
class AllowedRoots {
 public:
  void root_allow_add(std::string root) { roots_.push_back(std::move(root)); }

  /// With no root allowed at all, it answers as a server would and ends the program.
  bool root_allow_ok(std::string_view root) const;

 private:
  Arguments roots_;
};

}  // namespace zeb
