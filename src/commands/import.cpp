// The import command: puts a tree of sources on a vendor branch.

#include "commands/import.h"

#include <algorithm>
#include <functional>

#include "base/messages.h"
#include "base/options.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "commands/tagging.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/keywords.h"
#include "rcs/numbers.h"
#include "repository/locks.h"
#include "repository/log_message.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

using Kind = DirectoryEntry::Kind;

constexpr std::string_view import_usage =
    "Usage: %s %s [-d] [-k subst] [-I ign] [-m msg] [-b branch]\n"
    "    [-W spec] repository vendor-tag release-tags...\n"
    "\t-d\tUse the file's modification time as the time of import.\n"
    "\t-k sub\tSet default RCS keyword substitution mode.\n"
    "\t-I ign\tMore files to ignore (! to reset).\n"
    "\t-b bra\tVendor branch id.\n"
    "\t-m msg\tLog message.\n"
    "\t-W spec\tWrappers specification line.\n";

void take_operands(const Arguments& words, ImportOptions& options) {
  if (words.size() < 3) usage(import_usage);
  for (auto tag = words.begin() + 1; tag != words.end(); ++tag) {
    RCS_check_tag(*tag);
    refuse_reserved_tag(*tag);
    if (std::find(words.begin() + 1, tag, *tag) != tag) {
      fatal("tag `%s' was specified more than once", tag->c_str());
    }
  }
  options.module = words[0];
  options.repository = concat(root().directory, '/', words[0]);
  options.vendor.tag = words[1];
  options.vendor.release_tags.assign(words.begin() + 2, words.end());
}

/// The directory must lie below the root, so that nothing is written elsewhere or among the
/// repository's own directories at its top.
const char* destination_objection(const std::string& directory) {
  if (isabsolute(directory)) return "the name is absolute, not relative to the root";
  const Arguments names = path_components(directory);
  if (names.empty()) return "the name is that of the repository's top directory";
  for (const std::string& name : names) {
    if (name == "..") return "the name climbs with `..'";
    if (const char* objection = name_objection(name, Kind::directory)) return objection;
  }
  return nullptr;
}

void check_destination(const ImportOptions& options) {
  if (const char* objection = destination_objection(options.module)) {
    fatal("cannot import into %s: %s", options.module.c_str(), objection);
  }
}

void check_vendor_branch(const std::string& branch) {
  if (branch.find_first_not_of("0123456789.") == std::string::npos && numdots(branch) != 2) {
    fatal("Only branches with two dots are supported: %s", branch.c_str());
  }
  if (!RCS_valid_rev(branch)) fatal("%s is not a numeric branch", branch.c_str());
}

ImportOptions parse_import_options(const Arguments& args) {
  CommandOptions parser(args, "+Qqdb:m:I:k:W:", import_usage);
  ImportOptions options{.ignored = IgnoreList::ign_setup(), .wrappers = Wrappers::wrap_setup()};
  while (const int letter = parser.next()) {
    switch (letter) {
      case 'Q':
      case 'q': refuse_quiet_option();
      case 'd': options.use_file_modtime = true; break;
      case 'b': options.vendor.number = parser.value(); break;
      case 'm': options.message = parser.value(); break;
      case 'I': options.ignored.ign_add(parser.value()); break;
      case 'W': options.wrappers.wrap_add(parser.value(), "-W"); break;
      case 'k':
        RCS_check_kflag(parser.value());
        options.keyword_mode = parser.value();
        break;
    }
  }
  take_operands(parser.operands(), options);
  check_destination(options);
  check_vendor_branch(options.vendor.number);
  return options;
}

void settle_message(ImportOptions& options) {
  const MaybeString repository = root().is_remote() ? MaybeString() : options.repository;
  LogMessage message(options.message);
  if (!options.message) message.do_editor("", repository, {});
  message.do_verify(repository);
  options.message = message.text().value_or("");
  if (!options.message->ends_with('\n')) *options.message += '\n';
}

/// Why the import passes by this name, with an error; null if it takes it.
const char* objection_to(const DirectoryEntry& entry, const ImportOptions& options) {
  if (entry.kind == Kind::other) return "it is not a regular file";
  // It would grow by a level with every level that is imported.
  if (!root().is_remote() && entry.kind == Kind::directory &&
      same_file(entry.name, options.repository)) {
    return "it is the directory being imported into";
  }
  return name_objection(entry.name, entry.kind);
}

/// A file of the repository, or an RCS file, where the import needs a directory.
bool is_file_in_repository(const std::string& path) {
  return !isdir(path) && (isfile(path) || isfile(path + rcs_suffix));
}

/// The repository directory, and every directory on the way to it, is a directory or can be one.
void check_repository_path(const ImportOptions& options) {
  std::string path = root().directory;
  for (const std::string& name : path_components(options.module)) {
    path = join_path(path, name);
    if (is_file_in_repository(path)) {
      fatal("ERROR: %s is a file, should be a directory!", path.c_str());
    }
  }
}

/// The first pass, which stops the import before anything is written if it would stop halfway or
/// spoil a branch. It reads the wrappers of every directory that the import will enter, refuses
/// a directory whose name the repository could not record, and, in a local repository, the tags
/// that the RCS files of the files imported could not take. The options are left as they were.
void check_sources(const ImportOptions& options) {
  const bool local = !root().is_remote();
  IgnoreList ignored = options.ignored;
  Wrappers wrappers = options.wrappers;
  int refused = 0;
  const std::function<void(const std::string&)> check = [&](const std::string& directory) {
    ignored.enter_directory();
    wrappers.enter_directory(directory);
    const std::string repository =
        directory.empty() ? options.repository : concat(options.repository, '/', directory);
    const bool has_rcs_files = local && isdir(repository);
    for (const DirectoryEntry& entry : list_directory(".").entries) {
      if (ignored.ign_name(entry.name)) continue;
      const bool is_directory = entry.kind == Kind::directory;
      if (const char* objection = is_directory ? repository_name_objection(entry.name) : nullptr) {
        error("ERROR: cannot import %s/%s: %s", repository.c_str(), entry.name.c_str(), objection);
        ++refused;
        continue;
      }
      // The import reports the others and goes on.
      if (objection_to(entry, options)) continue;
      if (has_rcs_files && entry.kind == Kind::file) {
        refused += tag_refusals(entry.name, repository, options.vendor);
      }
      if (!is_directory) continue;
      const saved_dir parent;
      // The import itself will say that it cannot enter the directory.
      if (change_directory(entry.name)) check(join_path(directory, entry.name));
    }
  };
  check("");
  if (refused) fatal("correct the above errors first!");
}

/// The walk through the tree of sources, which is the same for a local and a remote repository.
class SourceWalk {
 public:
  /// Takes a file of the current directory and its place; returns an error count.
  using FileProc = std::function<int(const std::string& file, const std::string& repository)>;

  SourceWalk(ImportOptions& options, ImportLog& log, FileProc file_proc)
      : options_(options), log_(log), file_proc_(std::move(file_proc)) {}

  /// Imports the current directory into `repository`, and returns an error count.
  int import_descend(const std::string& repository) {
    options_.ignored.enter_directory();
    options_.wrappers.enter_directory();
    const DirectoryListing listing = list_directory(".");
    int errors = 0;
    if (const int failure = listing.open_error ? listing.open_error : listing.read_error) {
      errors += fail(failure, "ERROR: cannot read the directory for " + repository);
    }
    Arguments subdirectories;
    {
      const DirectoryLocks lock = local_ ? lock_dir_for_write(repository) : DirectoryLocks();
      for (const DirectoryEntry& entry : listing.entries) {
        errors += visit(entry, repository, subdirectories);
      }
    }
    for (const std::string& name : subdirectories) {
      errors += import_descend_dir(name, concat(repository, '/', name));
    }
    return errors;
  }

 private:
  int visit(const DirectoryEntry& entry, const std::string& repository, Arguments& subdirectories) {
    const std::string& name = entry.name;
    if (options_.ignored.ign_name(name)) {
      log_.add_log('I', repository, name);
      return 0;
    }
    if (entry.kind == Kind::link) {
      if (isdir(name)) return 0;
      log_.add_log('L', repository, name);
      return 1;
    }
    if (const char* objection = objection_to(entry, options_)) {
      return fail(0, concat("ERROR: cannot import ", repository, '/', name, ": ", objection));
    }
    if (entry.kind == Kind::file) return file_proc_(name, repository);
    subdirectories.push_back(name);
    return 0;
  }

  int import_descend_dir(const std::string& name, const std::string& repository) {
    const saved_dir parent;
    if (local_ && !settings().quiet) error("Importing %s", repository.c_str());
    if (!change_directory(name)) return fail(errno, "ERROR: cannot chdir to " + repository);
    if (local_ && !isdir(repository)) {
      // Another import may make the directory at any moment.
      if (is_file_in_repository(repository)) {
        return fail(0, concat("ERROR: ", repository, " is a file, should be a directory!"));
      }
      if (!make_shared_directory(repository) && errno != EEXIST) {
        return fail(errno, concat("ERROR: cannot mkdir ", repository, " -- not added"));
      }
    }
    return import_descend(repository);
  }

  int fail(int errnum, const std::string& message) {
    log_.complain(errnum, message);
    return 1;
  }

  ImportOptions& options_;
  ImportLog& log_;
  const FileProc file_proc_;
  const bool local_ = !root().is_remote();
};

void send_arguments(Client& client, const ImportOptions& options) {
  client.send_flag(options.use_file_modtime, "-d");
  client.option_with_arg("-b", options.vendor.number);
  client.option_with_arg("-m", options.message);
  client.option_with_arg("-k", options.keyword_mode);
  if (options.ignored.ign_inhibit_server()) client.option_with_arg("-I", "!");
  client.wrap_send();
  client.send_arg(options.module);
  client.send_arg(options.vendor.tag);
  for (const std::string& tag : options.vendor.release_tags) client.send_arg(tag);
}

int request_import(ImportOptions& options) {
  Client client = Client::start_server(options.ignored, options.wrappers);
  settle_message(options);
  send_arguments(client, options);
  client.client_import_setup(options.repository);
  ImportLog log(options);
  SourceWalk walk(options, log, [&](const std::string& file, const std::string& repository) {
    client.client_process_import_file(file, repository, options.keyword_mode == "b");
    return 0;
  });
  const int errors = walk.import_descend(options.repository);
  client.client_import_done();
  return errors + client.finish("import");
}

}  // namespace

int import(const Arguments& args) {
  ImportOptions options = parse_import_options(args);
  check_sources(options);
  if (root().is_remote()) return request_import(options);
  check_repository_path(options);

  settle_message(options);
  const ScopedUmask shared(settings().zebumask);
  make_directories(options.repository);
  ImportLog log(options);
  SourceWalk walk(options, log, [&](const std::string& file, const std::string& repository) {
    return process_import_file(file, repository, options, log);
  });
  const int errors = walk.import_descend(options.repository);
  if (!sync_file_system(options.repository)) {
    fatal(errno, "ERROR: cannot write to %s", options.repository.c_str());
  }
  log.summarize();

  ChangeList changes;
  changes.addnode("- Imported sources",
                  {.kind = log_change::Kind::title, .tag = options.vendor.number});
  Update_Logfile(options.repository, *options.message, changes, log.text());
  return errors;
}

}  // namespace zeb
