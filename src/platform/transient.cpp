#include "platform/transient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/users.h"

namespace zeb {
namespace {

/// Names that anything may already have, a user's file included, before another is tried.
constexpr int names_taken_at_most = 100;

/// Short whatever the target's name, and covered by the built-in ignore list.
std::string private_sibling(const std::string& target, int attempt) {
  std::string name = target.substr(0, slashify(target).rfind('/') + 1) + ".#new." + process_name();
  return attempt == 0 ? name : concat(name, ".", std::to_string(attempt));
}

File create_new_sibling(const std::string& path, const ReplacementOptions& options) {
  std::optional<ScopedUmask> exact;
  if (options.permissions) exact.emplace(0);
  return File::create_new(path, options.mode, options.permissions.value_or(0666));
}

File create_sibling(const std::string& path, const ReplacementOptions& options) {
  File file = create_new_sibling(path, options);
  if (file || errno != EEXIST || options.exclusive || ::unlink(path.c_str()) != 0) return file;
  return create_new_sibling(path, options);
}

/// A file that did not exist before, and that every way out removes again until it is complete.
struct NewFile {
  File file;
  Leftover unfinished;
  int failure = 0;  ///< Why there is no file.
};

NewFile create_new_text_file(const std::string& path) {
  NewFile created;
  const CriticalSection section;
  created.file = File::create_new(path, Mode::text);
  created.failure = errno;
  if (created.file) created.unfinished = Leftover::file(path);
  return created;
}

std::string temporary_pattern() {
  const std::string path = join_path(settings().Tmpdir, "zebXXXXXX");
  return isabsolute(path) ? path : join_path(settings().CurDir, path);
}

}  // namespace

Replacement::Replacement(std::string target, std::string sibling, const ReplacementOptions& options)
    : target_(std::move(target)), sibling_(std::move(sibling)), durable_(options.durable) {
  const CriticalSection section;
  File::operator=(create_sibling(sibling_, options));
  if (*this) leftover_ = Leftover::file(sibling_);
}

Replacement::Replacement(const std::string& target, const ReplacementOptions& options)
    : target_(target), durable_(options.durable) {
  const CriticalSection section;
  for (int attempt = 0; attempt < names_taken_at_most; ++attempt) {
    sibling_ = private_sibling(target, attempt);
    File::operator=(create_new_sibling(sibling_, options));
    if (*this || errno != EEXIST) break;
  }
  if (*this) leftover_ = Leftover::file(sibling_);
}

bool Replacement::finish() {
  if (*this && durable_ && !sync()) return false;
  return close();
}

void Replacement::commit() {
  if (!leftover_ || !finish()) fatal(errno, "cannot write %s", sibling_.c_str());
  // Once renamed, the sibling's name is free for others, and a signal must not remove it.
  const CriticalSection section;
  rename_file(sibling_, target_);
  if (!settings().noexec) leftover_.keep();
}

bool Replacement::try_commit() {
  if (!leftover_ || !finish()) return false;
  trace("-> rename(%s,%s)\n", sibling_.c_str(), target_.c_str());
  if (settings().noexec) return true;
  const CriticalSection section;
  if (::rename(sibling_.c_str(), target_.c_str()) != 0) return false;
  leftover_.keep();
  return true;
}

std::optional<WriteFailure> try_write_text_file(const std::string& path, std::string_view text) {
  using Step = WriteFailure::Step;
  if (settings().noexec) return std::nullopt;
  const auto fill = [&](File& file) -> std::optional<WriteFailure> {
    if (!file) return WriteFailure{Step::open, errno};
    file.write(text);
    if (!file.flush()) return WriteFailure{Step::write, errno};
    if (!file.close()) return WriteFailure{Step::close, errno};
    return std::nullopt;
  };
  // A new file has nothing to lose, and a checkout makes several for each directory.
  if (NewFile created = create_new_text_file(path); created.file || created.failure != EEXIST) {
    errno = created.failure;
    const std::optional<WriteFailure> failure = fill(created.file);
    if (!failure) created.unfinished.keep();
    return failure;
  }
  Replacement file(path);
  if (const std::optional<WriteFailure> failure = fill(file)) return failure;
  if (!file.try_commit()) return WriteFailure{Step::write, errno};
  return std::nullopt;
}

void write_text_file(const std::string& path, const std::string& shown, std::string_view text,
                     const WriteMessages& messages) {
  using Step = WriteFailure::Step;
  const std::optional<WriteFailure> failure = try_write_text_file(path, text);
  if (!failure) return;
  fatal(failure->error,
        failure->step == Step::open    ? messages.open
        : failure->step == Step::write ? messages.write
                                       : messages.close,
        shown.c_str());
}

TemporaryFile zeb_temp_name(Mode mode) {
  std::string path = temporary_pattern();
  const CriticalSection section;
  Descriptor descriptor(::mkostemp(path.data(), O_CLOEXEC));
  if (!descriptor) fatal(errno, "cannot generate temporary filename");
  return {File(std::move(descriptor), mode), path};
}

TemporaryDirectory::TemporaryDirectory(const Arguments& expected) : path_(temporary_pattern()) {
  const CriticalSection section;
  if (!::mkdtemp(path_.data())) fatal(errno, "cannot generate temporary filename");
  leftovers_.push_back(Leftover::directory(path_));
  for (const auto& name : expected) leftovers_.push_back(Leftover::file(join_path(path_, name)));
}

TemporaryDirectory::~TemporaryDirectory() {
  const CriticalSection section;
  deep_remove_dir(path_);
  for (Leftover& leftover : leftovers_) leftover.keep();
}

}  // namespace zeb
