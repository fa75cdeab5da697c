// Reading the repository's rule files (commitinfo, loginfo and the like) and its configuration.
#pragma once

#include <functional>
#include <string>

namespace zeb {

/// Takes the repository directory and the expanded value of a rule; returns an error count.
using info_proc = std::function<int(const std::string& repository, const std::string& value)>;

/// Whether a rule file may have `ALL` lines.
enum class AllLines { ignored, applied };

/// Calls `proc` for the first rule of the administrative `file` whose pattern matches
/// `repository`, or else for the `DEFAULT` rule, and for each `ALL` rule. Returns the sum of the
/// results. A missing file has no rules; a faulty line is reported and skipped.
int Parse_Info(const char* file, const std::string& repository, const info_proc& proc,
               AllLines all_lines);

/// Checks the file `config`, none of whose settings changes anything here.
/// Returns false after a warning about the first line that it cannot accept.
bool parse_config();

}  // namespace zeb
