// zeb add: schedules files for the next commit, brings removed ones back, and adds directories.
#include <algorithm>
#include <map>
#include <span>

#include "base/messages.h"
#include "base/options.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/add_directory.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/version.h"

namespace zeb {
namespace {

constexpr std::string_view add_usage =
    "Usage: %s %s [-k rcs-kflag] [-m message] files...\n"
    "\t-k\tUse \"rcs-kflag\" to add the file with the specified kflag.\n"
    "\t-m\tUse \"message\" for the creation log.\n";

struct AddOptions {
  std::string keyword_option = {};
  MaybeString message = {};
  Arguments names = {};
};

AddOptions parse_add_options(const Arguments& args) {
  AddOptions options;
  CommandOptions parser(args, "+k:m:", add_usage);
  while (const int letter = parser.next()) {
    if (letter == 'k') {
      options.keyword_option = RCS_check_kflag(parser.value());
    } else {
      options.message = parser.value();
    }
  }
  options.names = parser.operands();
  if (options.names.empty()) usage(add_usage);
  // Later code splits each name into a directory and a last component, so `sub/` has to become
  // `sub` first.
  for (std::string& name : options.names) name = strip_trailing_slashes(name);
  return options;
}

/// Whether the name is one that no repository can hold; if so, it says why.
bool refuses_name(const std::string& path) {
  using Kind = DirectoryEntry::Kind;
  const std::string name = last_component(path);
  // Whatever is not a directory counts as a file here, even a name that does not exist; add_one
  // reports that case later.
  const Kind kind = isdir(path) ? Kind::directory : Kind::file;
  if (name == "." || name == ".." || is_admin_dir(path)) {
    error("cannot add special file `%s'; skipping", path.c_str());
  } else if (kind == Kind::directory && is_admin_dir(name)) {
    error("cannot add a `%s' directory", admin_dir);
  } else if (const char* objection = name_objection(name, kind)) {
    error("cannot add `%s': %s", path.c_str(), objection);
  } else {
    return false;
  }
  return true;
}

/// The server's responses need the directory to be a working directory already.
void prepare_remote_directory(Client& client, const std::string& path) {
  const std::string parent = directory_part(path);
  const std::string name = last_component(path);
  // From here on, paths are relative to the parent, hence the empty directory arguments below,
  // while update_dir keeps the path as the user gave it. The change must end with this function,
  // because request_add tests its next name from the starting directory.
  const saved_dir outer(parent.empty() ? "." : parent);
  const std::string repository = Name_Repository("", parent);
  Create_Admin({.directory = name,
                .update_dir = path,
                .repository = join_path(repository, name),
                .sticky = ParseTag()});
  client.send_a_repository("", repository, parent);
  Subdir_Register("", name);
}

int request_add(const AddOptions& options, Wrappers wrappers) {
  Client client = Client::start_server(IgnoreList::ign_setup(), std::move(wrappers));
  client.send_flag(!options.keyword_option.empty(), options.keyword_option);
  client.option_with_arg("-m", options.message);
  client.send_a_repository("", Name_Repository(), "");
  // Directories are prepared before send_files, which is asked to take directories too and needs
  // them to be working directories by then.
  for (const std::string& name : options.names) {
    if (isdir(name)) prepare_remote_directory(client, name);
  }
  client.send_file_names(options.names);
  client.send_files(options.names, {.dirs_wanted = true, .names_only = true});
  return client.finish("add");
}

/// Adds to a local repository. Each step that returns false has said why.
class Addition {
 public:
  Addition(const AddOptions& options, Wrappers wrappers)
      : options_(options), wrappers_(std::move(wrappers)) {}

  // Returns the number of names that could not be added. Only neighbours are grouped: `a/x a/y b/z
  // a/w` makes three calls of add_within, for a, b and a again, so the names keep their order.
  int run() {
    int errors = 0;
    // Neighbours share one reading of the entries, or many names would take quadratic time.
    for (auto first = options_.names.begin(); first != options_.names.end();) {
      const std::string directory = directory_part(*first);
      // The first name always matches its own directory, so each group holds at least one name and
      // the loop moves on.
      const auto last = std::find_if(first, options_.names.end(), [&](const std::string& name) {
        return directory_part(name) != directory;
      });
      errors += add_within(directory, {first, last});
      first = last;
    }
    suggest_commit("add", added_files_);
    return errors;
  }

 private:
  /// A working directory that -n has kept from being made, as it would have been.
  struct Unmade {
    std::string repository;
    Sticky sticky;
  };

  // Works inside the directory, so that file.file can be used as it is, while fullname serves the
  // messages. Under -n, `add d d/f` first records d in unmade_; the group for d/f then takes its
  // repository and sticky tag from there, as d has no administrative files to read. This needs d
  // to be named before d/f.
  int add_within(const std::string& directory, std::span<const std::string> paths) {
    const saved_dir outer(directory.empty() ? "." : directory);
    wrappers_.enter_directory(directory);
    const auto unmade = unmade_.find(directory);
    const bool made = unmade == unmade_.end();
    const std::string repository =
        made ? Name_Repository("", directory) : unmade->second.repository;
    Entries entries = made ? Entries::Entries_Open() : Entries::none_yet(unmade->second.sticky);
    int errors = 0;
    for (const std::string& path : paths) {
      const file_context file{.file = last_component(path),
                              .update_dir = directory,
                              .fullname = path,
                              .repository = repository,
                              .entries = &entries};
      if (!add_one(file)) ++errors;
    }
    // All names of the group register in the same entries, which are closed once, after the last
    // of them.
    entries.Entries_Close();
    return errors;
  }

  // Chooses by what the entries, the repository and the disk know of the name. Without an entry, a
  // revision in the repository is tested before isdir, so that a directory with the name of a
  // repository file reaches the fatal check in readd. With an entry, only a removed file that is
  // gone from disk and still has a live revision can be resurrected; the other cases are errors.
  bool add_one(const file_context& file) {
    const vers_ts version = Version_TS(file, {.options = options_.keyword_option});
    const char* name = file.fullname.c_str();
    if (!version.entry_version) {
      if (version.revision) return readd(file, version);
      if (isdir(file.file)) return add_new_directory(file);
      if (version.file_stamp) return schedule(file, version);
      error("nothing known about %s", name);
    } else if (version.is_added()) {
      error("%s has already been entered", name);
    } else if (!version.is_removed()) {
      error("%s already exists, with version number %s", name, c_str(version.entry_version));
    } else if (version.file_stamp) {
      error("%s should be removed and is still there (or is back again)", name);
    } else if (!version.revision || RCS_isdead(*version.rcs, *version.revision)) {
      error("cannot resurrect %s; RCS file removed by second party", name);
    } else {
      return resurrect(file, version);
    }
    return false;
  }

  bool add_new_directory(const file_context& file) {
    if (!add_directory(file)) return false;
    // A directory that already has its administrative directory can be read as usual, even under
    // -n. Only one without it is recorded, under the same path that directory_part gives for the
    // names below it.
    if (settings().noexec && !isdir(join_path(file.file, admin_dir))) {
      unmade_.insert_or_assign(
          file.fullname, Unmade{join_path(file.repository, file.file), file.entries->sticky()});
    }
    return true;
  }

  bool schedule(const file_context& file, const vers_ts& version) {
    const char* name = file.fullname.c_str();
    // A file and a directory of one name cannot share a place in the repository. This is fatal, so
    // the names after it are not tried.
    if (const std::string path = join_path(file.repository, file.file); isdir(path)) {
      error("cannot add file `%s' since the directory", name);
      error("`%s' already exists in the repository", path.c_str());
      fatal("illegal filename overlap");
    }
    if (!takes_new_files(version)) return false;
    build_entry(file, version);
    // Counted before the test for quiet, and under -n as well, so that suggest_commit hears of
    // each scheduled file.
    ++added_files_;
    if (settings().quiet) return true;
    if (version.tag) {
      error("scheduling file `%s' for addition on branch `%s'", name, c_str(version.tag));
    } else {
      error("scheduling file `%s' for addition", name);
    }
    return true;
  }

  void build_entry(const file_context& file, const vers_ts& version) const {
    if (settings().noexec) return;
    const std::string path = description_file(file.file);
    // Without -m the description file is still written, but empty.
    write_text_file(path, path, options_.message.value_or(""), {.write = "cannot write to %s"});

    const MaybeString mode = wrappers_.wrap_rcsoption(file.file);
    // Version "0" marks an addition that is not yet committed. Options already found in version
    // win over the wrappers; only when there are none does a wrapper's mode count, so that `b`
    // becomes `-kb`.
    file.entries->Register(
        {.name = file.file,
         .version = "0",
         .timestamp = initial_stamp(file.file),
         .options = version.options.empty() && mode ? "-k" + *mode : version.options,
         .tag = version.tag});
  }

  /// For a name that has a revision in the repository, which must be a dead one.
  bool readd(const file_context& file, const vers_ts& version) {
    const char* name = file.fullname.c_str();
    // There is no entry here, yet the repository has the name. A live revision therefore means
    // that it was added from elsewhere, and only a dead one may be replaced.
    if (!RCS_isdead(*version.rcs, *version.revision)) {
      error("%s added independently by second party", name);
      return false;
    }
    if (isdir(file.file)) {
      error("the directory `%s' cannot be added because a file of the", name);
      fatal("same name already exists in the repository.");
    }
    if (!takes_new_files(version)) return false;
    if (version.tag) {
      error("file `%s' will be added on branch `%s' from version %s", name, c_str(version.tag),
            c_str(version.revision));
    } else {
      error("re-adding file %s (in place of dead revision %s)", name, c_str(version.revision));
    }
    file.entries->Register({.name = file.file,
                            .version = "0",
                            .timestamp = version.file_stamp.value_or(""),
                            .tag = version.tag});
    ++added_files_;
    return true;
  }

  /// Takes back a removal that has not been committed.
  static bool resurrect(const file_context& file, const vers_ts& version) {
    // The entry of a removed file has a mark before its revision: `-1.4` gives `1.4`.
    const std::string revision = version.entry_version->substr(1);
    Entnode entry = version.make_entry(file.file, revision, "Resurrected " + file.file);
    entry.conflict = version.conflict;
    file.entries->Register(std::move(entry));

    // The update reads and changes the entries on disk.
    file.entries->Entries_Close();
    // The name is relative to the current directory, and `--` keeps one that begins with a dash
    // from being read as an option. The entries are opened anew afterwards, even if the update
    // failed, because add_within goes on using them for its remaining names.
    const bool fetched = update({"update", "--", file.file}) == 0;
    *file.entries = Entries::Entries_Open();
    if (fetched) {
      error("%s, version %s, resurrected", file.fullname.c_str(), revision.c_str());
    } else {
      error("could not resurrect %s", file.fullname.c_str());
    }
    return fetched;
  }

  // A tag that is not a branch names fixed revisions, so there is nowhere to commit a new file
  // under it.
  static bool takes_new_files(const vers_ts& version) {
    if (version.nonbranch) error("cannot add file on non-branch tag %s", c_str(version.tag));
    return !version.nonbranch;
  }

  const AddOptions& options_;
  Wrappers wrappers_;
  // Files scheduled or re-added. Directories and resurrected files are left out, as they leave
  // nothing to commit.
  int added_files_ = 0;
  std::map<std::string, Unmade> unmade_;  // By the path given.
};

}  // namespace

// The result counts the names that failed, those refused here included. Refused names are dropped
// before the choice between local and remote, so neither path sees them, and if none is left no
// server is started.
int add(const Arguments& args) {
  AddOptions options = parse_add_options(args);
  Wrappers wrappers = Wrappers::wrap_setup();
  const int refused = static_cast<int>(std::erase_if(options.names, refuses_name));
  if (options.names.empty()) return refused;
  if (root().is_remote()) return refused + request_add(options, std::move(wrappers));
  return refused + Addition(options, std::move(wrappers)).run();
}

}  // namespace zeb
