// Settings that files get by their names: a keyword mode, and whether they can be merged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"

namespace zeb {

struct wrap_rule {
  std::string pattern;
  MaybeString keyword_mode = {};  ///< Without `-k`.
  bool merge_is_copy = false;
};

/// The first rule that matches a name decides, and the lasting rules come before a directory's.
class Wrappers {
 public:
  /// Those of the repository, the user and the environment.
  static Wrappers wrap_setup();

  /// Adds a lasting rule from a line such as `*.png -k 'b'`. A keyword mode that `-k` would
  /// refuse ends the program, with a message that names the rule and its `origin`.
  void wrap_add(std::string_view line, std::string_view origin);

  /// The same, except that such a mode adds nothing and gives false.
  bool wrap_add_valid(std::string_view line);

  /// Takes the current directory's `.zebwrappers` in place of the previous directory's. A faulty
  /// rule is shown as one of `update_dir`, the path of that directory from where the command began.
  void enter_directory(std::string_view update_dir = "");

  /// The keyword mode for this name, without `-k`.
  MaybeString wrap_rcsoption(const std::string& name) const;
  bool wrap_merge_is_copy(const std::string& name) const;

  const std::vector<wrap_rule>& rules() const { return rules_; }

 private:
  const wrap_rule* wrap_matching_entry(const std::string& name) const;
  void add_lasting(wrap_rule rule);

  std::vector<wrap_rule> rules_;
  std::size_t lasting_ = 0;  // How many of them; the rest are the directory's.
};

/// The line that gives a rule's keyword mode.
std::string wrap_unparse_rcs_options(const wrap_rule& rule);

}  // namespace zeb
