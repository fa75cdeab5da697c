// admin: changes to RCS files other than new revisions.
#include <algorithm>

#include "base/messages.h"
#include "base/options.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/admin_file.h"
#include "commands/commands.h"
#include "platform/users.h"
#include "rcs/keywords.h"
#include "repository/root.h"
#include "workdir/tag_check.h"
#include "workdir/wrappers.h"

namespace zeb {
namespace {

constexpr std::string_view admin_usage = "Usage: %s %s rcs-options files...\n";

/// Where this group exists, the command is for its members only.
constexpr const char* admin_group = "zebadmin";

void check_admin_group() {
  // No value means that the group does not exist, and then everyone may go on. A group that exists
  // but has no members shuts everyone out.
  const auto members = group_members(admin_group);
  if (members && std::ranges::find(*members, getcaller()) == members->end()) {
    fatal("usage is restricted to members of the group %s", admin_group);
  }
}

// Does not return, so its callers need no path after it. With an empty list only the pointer to
// the usage text appears.
[[noreturn]] void refuse(std::initializer_list<std::string> reasons) {
  for (const std::string& reason : reasons) error("%s", reason.c_str());
  fatal("specify %s -H admin for usage information", settings().program_name.c_str());
}

// An empty value still counts as set: `-b` without a number, given twice, is a duplicate.
void set_once(MaybeString& setting, const char* name, const std::string& value) {
  if (setting) refuse({format("duplicate '%s' option", name)});
  setting = value;
}

void take_option(int letter, const std::string& value, admin_data& data) {
  switch (letter) {
    case 'b': return set_once(data.branch, "b", value);
    case 'c': return set_once(data.comment, "c", value);
    case 'o': return set_once(data.delete_revisions, "-o", value);
    case 't': return set_once(data.description, "t", value);
    case 'k':
      set_once(data.keyword_mode, "-k", value);
      // Called only for its check. The value is kept as given, so that request_admin can put `-k`
      // before it.
      RCS_check_kflag(value);
      return;
    case 'L':
    case 'U':
      // strict_locks has three states: unset, true for -L and false for -U. An unset one equals
      // neither bool, so the first of the two letters passes, and so does a repetition of the same
      // one.
      if (data.strict_locks == (letter == 'U')) refuse({"-U and -L are incompatible"});
      data.strict_locks = letter == 'L';
      return;
    case 'I': data.interactive = true; return;
    case 'q': data.quiet = true; return;
    case 'V': return error("the `-V' option is obsolete");
    case 'i':
      refuse(
          {"the -i option to admin is not supported", "run add or import to create an RCS file"});
    case 'x':
      refuse({"the -x option has never done anything useful", "RCS files in ZEB always end in ,v"});
    case '?': refuse({});
    // The remaining letters may be repeated, as in `-nA:1.1 -nB:1.2`, so they are collected in the
    // order given.
    default: data.edits.push_back({.letter = static_cast<char>(letter), .value = value});
  }
}

/// A number means another revision in each file, so it goes with a single file only.
void check_numbers(const admin_data& data) {
  for (const auto& [letter, value] : data.edits) {
    if (letter == 'l' || letter == 'm' || letter == 'u') check_numeric(value, data.names);
  }
  check_numeric(data.branch, data.names);
  // Without -o an empty text is parsed. Otherwise both ends of the range are tested.
  const RevisionRange range = parse_revision_range(data.delete_revisions.value_or(""));
  check_numeric(range.tag1, data.names);
  check_numeric(range.tag2, data.names);
}

admin_data parse_admin_options(const Arguments& args) {
  admin_data data;
  OptionParser parser(args, "+ib::c:a:A:e:l::u::LUn:N:m:o:s:t::IqxV:k:");
  while (const int letter = parser.next()) take_option(letter, parser.value(), data);
  // The numbers can be checked only now, since the check depends on how many files are named.
  data.names = parser.operands();
  check_numbers(data);
  return data;
}

int request_admin(const admin_data& data) {
  Client client = Client::start_server();
  if (data.interactive) fatal("-I option not useful with client/server");
  // An option that was not given sends nothing. An empty value needs care: `-b` goes out alone, as
  // its value is optional, but an empty `-c` is followed by an empty argument of its own.
  const auto send = [&](char letter, const MaybeString& value) {
    if (!value) return;
    client.send_arg(concat("-", letter, *value));
    // Such a letter alone would take the next argument for its value.
    const bool needs_value = std::string_view("blut").find(letter) == std::string_view::npos;
    if (needs_value && value->empty()) client.send_arg("");
  };
  send('b', data.branch);
  send('c', data.comment);
  if (data.strict_locks) client.send_arg(*data.strict_locks ? "-L" : "-U");
  send('o', data.delete_revisions);
  send('t', data.description);
  client.send_flag(data.quiet, "-q");
  send('k', data.keyword_mode);
  for (const AdminEdit& edit : data.edits) send(edit.letter, edit.value);
  client.send_file_names(data.names);
  client.send_files(data.names, {.names_only = true});
  return client.finish("admin");
}

}  // namespace

int admin(const Arguments& args) {
  // The first argument is the command's own name, so two is the least that gives it anything to
  // do.
  if (args.size() < 2) usage(admin_usage);
  check_admin_group();
  const admin_data options = parse_admin_options(args);
  if (root().is_remote()) return request_admin(options);
  Wrappers::wrap_setup();  // None applies here, but a faulty one is reported.

  // Once for all files, from the starting directory, and before anyone has to wait for our locks.
  const admin_data data = read_named_files(options);
  // Held by this variable until admin returns, and so during the whole walk below.
  const DirectoryLocks locks = lock_tree_for_write(data.names, /*local=*/false);
  return start_recursion(
      {.file_proc = [&](file_context& file) { return admin_fileproc(file, data); },
       .dir_enter_proc = announce("Administrating")},
      {.names = data.names, .parse_rcs = true});
}

}  // namespace zeb
