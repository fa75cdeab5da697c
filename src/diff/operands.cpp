/*
 * Takes two operand names to a result: the status of both is fetched, a file against a directory
 * becomes a pair of files, and the pair is compared as directories or as contents. The names in
 * two directories are merged into one sorted map, and each name goes through the same steps one
 * level deeper, so recursion runs through `diff_dirs`, `compare_entries` and `compare_files`.
 * Contents are handed to the shared `Report`, which prints the differences. An unreadable file
 * becomes a message and a result, so the walk goes on, while unworkable requests are thrown.
 */
#include "diff/operands.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "diff/engine.h"
#include "platform/filesystem.h"

namespace zeb {
namespace {

/// One side of a comparison.
struct Operand {
  std::string name = {};
  bool present = true;  ///< Otherwise it stands for an empty file or directory.
  struct stat status = {};

  // Standard input does not count as a directory, even where its status says so, since the paths
  // of entries are built from the name.
  bool is_directory() const { return S_ISDIR(status.st_mode) && name != standard_input_name; }
  bool is_regular() const { return S_ISREG(status.st_mode); }
};

std::string dir_file_pathname(std::string_view directory, std::string_view name) {
  return concat(directory, directory.ends_with('/') ? "" : "/", name);
}

// Block devices and whatever else has no case here end up in the last one.
const char* filetype(const struct stat& status) {
  switch (status.st_mode & S_IFMT) {
    case S_IFREG: return status.st_size == 0 ? "regular empty file" : "regular file";
    case S_IFDIR: return "directory";
    case S_IFCHR: return "character special file";
    case S_IFIFO: return "fifo";
    case S_IFSOCK: return "socket";
    default: return "weird file";
  }
}

// Device and inode together identify a file, so two hard links to it match as well. An absent side
// is ruled out first, because its device and inode mean nothing.
bool same_file(const Operand& a, const Operand& b) {
  return a.present && b.present && a.status.st_dev == b.status.st_dev &&
         a.status.st_ino == b.status.st_ino;
}

class FileComparer {
 public:
  explicit FileComparer(Report& report) : report_(report), options_(report.options()) {}

  int compare_operands(Operand from, Operand to) {
    if (!examine(from, to)) return diff_trouble;
    if (from.is_directory() != to.is_directory()) {
      Operand& directory = from.is_directory() ? from : to;
      const std::string& file = from.is_directory() ? to.name : from.name;
      if (file == standard_input_name) throw EngineError{"can't compare - to a directory"};
      // Only the part after the last slash is kept: `src/a.c` against `old` becomes `old/a.c`.
      // Without a slash, npos + 1 wraps to 0 and the whole name is used.
      directory.name = dir_file_pathname(directory.name, file.substr(file.rfind('/') + 1));
      // The status is still that of the directory, so it is fetched anew. Should the namesake be a
      // directory itself, `compare_files` reports the two types.
      if (!examine(directory)) return diff_trouble;
    }
    return compare_files(from, to, 0);
  }

 private:
  bool examine(Operand& operand) {
    if (!operand.present) return true;
    const auto status = operand_status(operand.name);
    if (!status) report_.trouble(with_reason(operand.name));
    if (status) operand.status = *status;
    return status.has_value();
  }

  // The second operand is examined even if the first has failed, so that both get their message.
  // Equal names are looked up, and complained about, just once.
  bool examine(Operand& from, Operand& to) {
    const bool found = examine(from);
    if (to.name == from.name) {
      to.status = from.status;
    } else if (!examine(to)) {
      return false;
    }
    // An absent side borrows the type of the other, so the two pass as a pair of files or of
    // directories. Its size stays 0.
    if (!from.present) from.status.st_mode = to.status.st_mode;
    if (!to.present) to.status.st_mode = from.status.st_mode;
    return found;
  }

  int compare_files(const Operand& from, const Operand& to, int depth) {
    // A file can't differ from itself, so reading it or walking it is skipped, but only where
    // equal texts print nothing.
    if (same_file(from, to) && options_.no_diff_means_no_output()) {
      return from.is_directory() ? diff_same : report_.report_identical(from.name, to.name);
    }
    if (from.is_directory() && to.is_directory()) return diff_dirs(from, to, depth);
    const bool regular = from.is_regular() && to.is_regular();
    // At depth 0 devices and fifos are read like files. Further down the pair is only reported by
    // type, since reading a fifo met on the way could block.
    if (from.is_directory() || to.is_directory() || (depth > 0 && !regular)) {
      report_.message(format("File %s is a %s while file %s is a %s", from.name.c_str(),
                             filetype(from.status), to.name.c_str(), filetype(to.status)));
      return diff_different;
    }
    // Where any byte decides, regular files of 10 and 12 bytes must differ, and neither has to be
    // read.
    if (options_.any_byte_decides() && regular && from.status.st_size != to.status.st_size) {
      return report_.briefly_report(from.name, to.name);
    }
    return compare_contents(from, to, depth);
  }

  MaybeString read(const Operand& operand) {
    MaybeString bytes = operand.present ? read_operand(operand.name, Mode::binary) : "";
    if (!bytes) report_.trouble(with_reason(operand.name));
    return bytes;
  }

  // Both sides are read as raw bytes first, because these decide whether lines are compared at
  // all. One file under both operands is read once: standard input might have nothing left for a
  // second read.
  int compare_contents(const Operand& from, const Operand& to, int depth) {
    MaybeString old_text = read(from);
    MaybeString new_text = same_file(from, to) ? old_text : read(to);
    if (!old_text || !new_text) return diff_trouble;
    if (!report_.compares_as_bytes(*old_text, *new_text)) {
      old_text = from_disk(std::move(*old_text), Mode::text);
      new_text = from_disk(std::move(*new_text), Mode::text);
    }
    return report_.diff_2_files(
        {.name = from.name, .bytes = *old_text, .modified = from.status.st_mtime},
        {.name = to.name, .bytes = *new_text, .modified = to.status.st_mtime}, depth);
  }

  /// Which of two directories have a name.
  struct Presence {
    bool from = false;
    bool to = false;
  };
  using Names = std::map<std::string, Presence>;

  // Sets one side's flag for each name, so a name found in both directories ends up as one entry
  // with both flags. An absent directory adds nothing and is no failure.
  bool collect_names(const Operand& directory, bool Presence::*side, Names& names) {
    if (!directory.present) return true;
    const DirectoryListing listing = list_directory(directory.name);
    // An error in opening goes before one in reading, and 0 means that neither occurred.
    errno = listing.open_error != 0 ? listing.open_error : listing.read_error;
    if (errno != 0) {
      report_.trouble(with_reason(directory.name));
      return false;
    }
    for (const DirectoryEntry& entry : listing.entries) {
      // Patterns are matched against the bare name, not the path: `*.o` drops `main.o` at any
      // depth.
      const auto excludes = [&](const std::string& pattern) {
        return ::fnmatch(pattern.c_str(), entry.name.c_str(), 0) == 0;
      };
      if (std::ranges::none_of(options_.directories.excluded, excludes)) {
        names[entry.name].*side = true;
      }
    }
    return true;
  }

  int diff_dirs(const Operand& from, const Operand& to, int depth) {
    if (options_.style == OutputStyle::ifdef) {
      throw EngineError{"-D option not supported with directories"};
    }
    if (depth > 0 && !options_.directories.recursive) {
      report_.message(concat("Common subdirectories: ", from.name, " and ", to.name));
      return diff_same;
    }
    Names names;
    const bool listed = collect_names(from, &Presence::from, names);
    // The second directory is listed even if the first could not be, so both are reported. Nothing
    // is compared from an incomplete list, which would show names as missing.
    if (!collect_names(to, &Presence::to, names) || !listed) return diff_trouble;
    int result = diff_same;
    for (const auto& [name, presence] : names) {
      // The starting name applies to the top directories alone; subdirectories are walked from
      // their first name.
      if (depth == 0 && name < options_.directories.starting_file) continue;
      // Trouble with one name does not end the loop. Taking the maximum relies on worse results
      // having larger values.
      result = std::max(result, compare_entries(from.name, to.name, name, presence, depth + 1));
    }
    return result;
  }

  int compare_entries(const std::string& old_directory, const std::string& new_directory,
                      const std::string& name, Presence presence, int depth) {
    const auto only_in_one = [&] {
      report_.message(
          concat("Only in ", presence.from ? old_directory : new_directory, ": ", name));
      return diff_different;
    };
    if (!presence.from && !options_.directories.absent_old_is_empty) return only_in_one();
    if (!presence.to && !options_.directories.absent_new_is_empty) return only_in_one();
    // The absent side gets a pathname too, since messages and headers name both.
    Operand from{.name = dir_file_pathname(old_directory, name), .present = presence.from};
    Operand to{.name = dir_file_pathname(new_directory, name), .present = presence.to};
    if (!examine(from, to)) return diff_trouble;
    // A directory that only one side has is compared with an empty one only by -r.
    const bool can_be_empty =
        from.is_regular() || (from.is_directory() && options_.directories.recursive);
    // Testing `from` covers both sides, because `examine` has given an absent one the type of the
    // other.
    if (presence.from != presence.to && !can_be_empty) return only_in_one();
    return compare_files(from, to, depth);
  }

  Report& report_;
  const DiffOptions& options_;
};

}  // namespace

int compare_operands(const std::string& from, const std::string& to, Report& report) {
  return FileComparer(report).compare_operands({.name = from}, {.name = to});
}

}  // namespace zeb
