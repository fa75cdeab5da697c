/*
 * Supplies the initial text of the repository's administrative files. The texts are constants, and
 * a table at the end joins each file name to the pieces that make up its content, in reading
 * order; filelist hands out that table. Some pieces serve several files, so a change of wording in
 * one of them shows in each file that lists it. Nothing is built at run time, and the views stay
 * valid as long as the program runs.
 */
#include "commands/admin_defaults.h"

#include <array>

namespace zeb {
namespace {

// Each line starts with `#`, the sample rules included, so a new file holds examples but no active
// rule. In a raw string the quotes need no escapes, but a closing parenthesis directly before a
// double quote would end the text.
constexpr std::string_view loginfo_text =
    R"(# The "loginfo" file controls where the log information of "zeb commit" is
# sent.  Each line begins with a regular expression, which is tested against
# the directory that was changed, relative to $ZEBROOT.  The rest of the first
# line that matches is a filter: a shell command that reads the log on its
# standard input.
#
# The "DEFAULT" line, if there is one, serves the directories that no
# expression matches.
#
# An "ALL" line serves every directory, in addition to the line that matched
# or to "DEFAULT".
#
# A filter may hold one format string: "%" and one format character, or "%"
# and several of them in braces.  It becomes a single argument, which holds
# the directory and then, for each file:
#
#   s = file name
#   V = old version number (pre-checkin)
#   v = new version number (post-checkin)
#
# This line would keep a log of all commits, with the names of the files:
#DEFAULT (echo ""; id; echo %s; date; cat) >> $ZEBROOT/ZEBROOT/commitlog
#
# This one would add the old and the new version number to each name,
# with commas between them:
#DEFAULT (echo ""; id; echo %{sVv}; date; cat) >> $ZEBROOT/ZEBROOT/commitlog
)";

// Says nothing of a directory that no expression matches, because the table adds fallback_rules
// for that.
constexpr std::string_view rcsinfo_text =
    R"(# The "rcsinfo" file is used to control templates with which the editor
# is invoked on commit and import.
#
# The first entry on a line is a regular expression which is tested
# against the directory that the change is being made to, relative to the
# $ZEBROOT.  For the first match that is found, then the remainder of the
# line is the name of the file that contains the template.
)";

// Stops in the middle of a sentence, which verification_text completes with "information." The two
// must stay next to each other, in this order.
constexpr std::string_view editinfo_heading =
    R"(# The "editinfo" file is used to allow verification of logging
)";

// Differs from editinfo_heading only in the name of the file, and it too must end where
// verification_text can go on.
constexpr std::string_view verifymsg_heading =
    R"(# The "verifymsg" file is used to allow verification of logging
)";

// Starts in mid-sentence, after either heading. It explains "DEFAULT" itself and rules out "ALL",
// so fallback_rules, which allows "ALL", must not be added to the files that use it.
constexpr std::string_view verification_text =
    R"(# information.  Each line begins with a regular expression, which is tested
# against the directory being changed, relative to $ZEBROOT.  The rest of the
# line is a program, which is given the name of the file with the message.
#
# This works best with a template from the "rcsinfo" file, since the program
# then knows which fields to expect.  It might, for example:
#
#   - see that the message gives the number of a defect report;
#   - see that it names the reviewers of the change;
#   - look the review up in a catalogue of reviews.
#
# When the check fails, which the program tells by a non-zero exit status,
# the commit is aborted.
#
# The commit may yet fail after the check, so this is not the place to mail
# reports from.  That belongs in the "loginfo" file.
#
# The "ALL" keyword is not supported here: only one entry matches a
# repository directory, which is the first whose expression does, or else
# the "DEFAULT" line.
)";

// Ends without a separating line, since filter_rules begins with one. The blanks before some of
// the line ends are part of the text.
constexpr std::string_view commitinfo_text =
    "# The \"commitinfo\" file is used to control pre-commit checks.\n"
    "# The filter on the right is invoked with the repository and a list \n"
    "# of files to check.  A non-zero exit of the filter program will \n"
    "# cause the commit to be aborted.\n";

// From $4 on, names and revisions alternate, so that two files fill $4 to $7.
constexpr std::string_view taginfo_text =
    R"(# The "taginfo" file is used to control pre-tag checks.
# The filter on the right is invoked with the following arguments:
#
# $1 -- tagname
# $2 -- operation "add" for tag, "mov" for tag -F, and "del" for tag -d
# $3 -- repository
# $4->  file revision [file revision ...]
#
# A non-zero exit of the filter program will cause the tag to be aborted.
)";

// Shared by commitinfo and taginfo, whose lines name a filter. rcsinfo has its own wording
// instead, because its lines name a template. The bare `#` at the start sets this paragraph off
// from the text before it.
constexpr std::string_view filter_rules =
    R"(#
# The first entry on a line is a regular expression which is tested
# against the directory that the change is being committed to, relative
# to the $ZEBROOT.  For the first match that is found, then the remainder
# of the line is the name of the filter to run.
)";

// Follows the text of rcsinfo, commitinfo and taginfo, so it has to hold for all three and speaks
// only of "this file". loginfo and notify explain "ALL" and "DEFAULT" in their own texts.
constexpr std::string_view fallback_rules =
    R"(#
# If the repository name does not match any of the regular expressions in this
# file, the "DEFAULT" line is used, if it is specified.
#
# If the name "ALL" appears as a regular expression it is always used
# in addition to the first matching regex or "DEFAULT".
)";

// The format line contains a real tab. Written as an escape it can be seen here, which it could
// not be in a raw string.
constexpr std::string_view checkoutlist_text =
    "# The \"checkoutlist\" file is used to support additional version controlled\n"
    "# administrative files in $ZEBROOT/ZEBROOT, such as template files.\n"
    "#\n"
    "# The first entry on a line is a filename which will be checked out from\n"
    "# the corresponding RCS file in the $ZEBROOT/ZEBROOT directory.\n"
    "# The remainder of the line is an error message to use if the file cannot\n"
    "# be checked out.\n"
    "#\n"
    "# File format:\n"
    "#\n"
    "#\t[<whitespace>]<filename><whitespace><error message><end-of-line>\n"
    "#\n"
    "# comment lines begin with '#'\n";

// Escapes keep the tab after "wildcard" visible. The line for images is itself a comment, so a new
// file sets no mode until someone removes the `#`.
constexpr std::string_view wrappers_text =
    "# This file affects how ZEB handles files, by their names.\n"
    "#\n"
    "# With -t and -f a directory is treated as a single file, or a file is\n"
    "# transformed on its way into and out of ZEB.  This program refuses both.\n"
    "#\n"
    "# With -m you say whether ZEB attempts to merge a file.\n"
    "#\n"
    "# With -k you give its keyword expansion, for example -kb for a binary file.\n"
    "#\n"
    "# A line of $ZEBROOT/ZEBROOT/zebwrappers or of .zebwrappers reads:\n"
    "#\n"
    "#  wildcard\t[option value][option value]...\n"
    "#\n"
    "# The options, and what their values stand for:\n"
    "#\n"
    "#  -f  from zeb filter     a program\n"
    "#  -t  to zeb filter       a program\n"
    "#  -m  update methodology  MERGE or COPY\n"
    "#  -k  expansion mode      b, o, kkv, ...\n"
    "#\n"
    "# Each value stands in single quotes.  This line would make images binary:\n"
    "#\n"
    "#*.gif -k 'b'\n";

// The %s is for the reader of the file, as in loginfo_text. These texts must therefore be written
// out as data and not be used as a format, which would look for arguments.
constexpr std::string_view notify_text =
    R"(# The "notify" file controls where notifications from watches set by
# "zeb watch add" or "zeb edit" are sent.  The first entry on a line is
# a regular expression which is tested against the directory that the
# change is being made to, relative to the $ZEBROOT.  If it matches,
# then the remainder of the line is a filter program that should contain
# one occurrence of %s for the user to notify, and information on its
# standard input.
#
# "ALL" or "DEFAULT" can be used in place of the regular expression.
#
# For example:
#ALL mail %s -s "ZEB notification"
)";

// By these rules the line `t -d x src/y` defines a module t, which puts the directory src/y of the
// repository into x.
constexpr std::string_view modules_text =
    R"(# Each line defines a module, in one of three formats:
#
#   key -a aliases...
#   key [options] directory
#   key [options] directory files...
#
# The options are:
#
#   -i prog  run prog on "zeb commit" from the top level of the module
#   -o prog  run prog on "zeb checkout" of the module
#   -e prog  run prog on "zeb export" of the module
#   -t prog  run prog on "zeb rtag" of the module
#   -u prog  run prog on "zeb update" of the module
#   -d dir   place the module in the directory dir
#   -l       take the top-level directory only
#
# A working directory remembers the programs that it was checked out with.
# After changing a "Run" option, release it and check it out anew.
#
# "directory" is a path relative to $ZEBROOT.
#
# With -a the key is an alias: using it is the same as typing the words that
# follow, which may be modules or paths.
#
# To include one module in another, write "&" and its name in the other's
# definition.
)";

// Both settings are commented out, so a new file changes neither. This is the one text with an
// empty line, which parts the two settings.
constexpr std::string_view config_text =
    R"(# Set this to "no" if pserver shouldn't check system users/passwords
#SystemAuth=no

# Set `PreservePermissions' to `yes' to save file status information
# in the repository.
#PreservePermissions=no
)";

// Each row gives a name and its pieces, and the size follows from the rows, so a new file needs
// only a row of its own. zebignore, readers and writers list no pieces, as there is no default
// text for them.
constexpr auto admin_files = std::to_array<AdminFile>({
    {"loginfo", {loginfo_text}},
    {"rcsinfo", {rcsinfo_text, fallback_rules}},
    {"editinfo", {editinfo_heading, verification_text}},
    {"verifymsg", {verifymsg_heading, verification_text}},
    {"commitinfo", {commitinfo_text, filter_rules, fallback_rules}},
    {"taginfo", {taginfo_text, filter_rules, fallback_rules}},
    {"zebignore"},
    {"checkoutlist", {checkoutlist_text}},
    {"zebwrappers", {wrappers_text}},
    {"notify", {notify_text}},
    {"modules", {modules_text}},
    {"readers"},
    {"writers"},
    {"config", {config_text}},
});

}  // namespace

// A view of the constant table, not a copy; callers may keep it.
std::span<const AdminFile> filelist() { return admin_files; }

}  // namespace zeb
