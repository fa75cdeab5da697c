/*
 * Keeps a text file of keys and values in memory while it is open. mydbm_open loads the whole
 * file, mydbm_store adds entries, and mydbm_close writes all of them to a replacement. Loading
 * does not set modified_, so a store to which nothing was added leaves its file alone.
 */
#include "repository/mydbm.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/transient.h"

namespace zeb {

std::optional<mydbm> mydbm::mydbm_open(const std::string& path, Use use) {
  File file =
      use == Use::updating ? File::open_own(path, Mode::binary) : File::open(path, Mode::binary);
  if (!file) return std::nullopt;
  // A store that lacks what could not be read would lose it when saved; one that is only read
  // says why it is missing, where its caller would not.
  const MaybeString contents = file.read_all();
  if (!contents && use == Use::reading) error(errno, "cannot read file in mydbm_load_file");
  if (!contents) return std::nullopt;
  mydbm store(path);
  store.mydbm_load_file(*contents);
  return store;
}

void mydbm::mydbm_store(const std::string& key, std::string value) {
  if (entries_.addnode(key, std::move(value))) {
    modified_ = true;
  } else {
    error("attempt to insert duplicate key `%s'", key.c_str());
  }
}

bool mydbm::mydbm_close() {
  if (!modified_ || settings().noexec) return true;
  const ScopedUmask shared(settings().zebumask);
  Replacement file(path_, {.mode = Mode::binary, .durable = true});
  if (!file) return false;
  for (const auto& [key, value] : entries_) file.write(concat(key, " ", value, "\n"));
  // Stays set if the commit fails, so that another close tries again.
  modified_ = !file.try_commit();
  return !modified_;
}

// A backslash at the end joins a line to the next: "k one\" and "two" load as "k onetwo".
void mydbm::mydbm_load_file(std::string_view contents) {
  std::string logical_line;
  for (const std::string_view line : split_lines(contents)) {
    logical_line += line;
    if (line.ends_with('\\')) {
      logical_line.pop_back();
    } else {
      load_line(std::exchange(logical_line, {}));
    }
  }
}

void mydbm::load_line(std::string_view line) {
  if (line.starts_with('#')) return;
  line = trim_left(line);
  if (line.empty()) return;
  // The key ends at the first white space and the value may contain more: "k  one two" gives "k"
  // and "one two". Of duplicate keys the first stays.
  const std::string key(take_until(line, white_space));
  const std::string_view value = trim_left(line);
  if (value.empty()) {
    error("warning: NULL value for key `%s'", key.c_str());
  } else if (!entries_.addnode(key, std::string(value))) {
    error("duplicate key found for `%s'", key.c_str());
  }
}

}  // namespace zeb
