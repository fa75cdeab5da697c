#include "platform/leftover.h"

#include <unistd.h>

#include <cerrno>

#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"

namespace zeb {
namespace {

std::string absolute(const std::string& path) {
  return isabsolute(path) ? path : join_path(xgetwd().value_or(""), path);
}

}  // namespace

/// A link of the registry, which changes only while signals are held back.
struct Leftover::Record {
  enum class Undo { nothing, unlink, rmdir };

  Record(Undo undo, std::string path) : undo(undo), path(std::move(path)) {
    const CriticalSection section;
    older = std::exchange(newest, this);
    if (older) older->newer = this;
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  ~Record() {
    const ScopedValue keep_errno(errno, errno);
    const CriticalSection section;
    undo_once();
    (newer ? newer->older : newest) = older;
    if (older) older->newer = newer;
  }

  /// Only once, since another process may have taken the name by the second time.
  bool undo_once() {
    switch (std::exchange(undo, Undo::nothing)) {
      case Undo::unlink: return ::unlink(path.c_str()) == 0;
      case Undo::rmdir: return ::rmdir(path.c_str()) == 0;
      case Undo::nothing: break;
    }
    return true;
  }

  static inline Record* newest = nullptr;

  Undo undo;
  const std::string path;
  Record* older = nullptr;
  Record* newer = nullptr;
};

Leftover::Leftover() = default;
Leftover::Leftover(std::unique_ptr<Record> record) : record_(std::move(record)) {}
Leftover::Leftover(Leftover&&) noexcept = default;
Leftover& Leftover::operator=(Leftover&&) noexcept = default;
Leftover::~Leftover() = default;

Leftover Leftover::file(const std::string& path) {
  return Leftover(std::make_unique<Record>(Record::Undo::unlink, absolute(path)));
}

Leftover Leftover::directory(const std::string& path) {
  return Leftover(std::make_unique<Record>(Record::Undo::rmdir, absolute(path)));
}

bool Leftover::undo() {
  if (!record_) return true;
  const CriticalSection section;
  const bool undone = record_->undo_once();
  record_.reset();
  return undone;
}

void Leftover::keep() {
  if (!record_) return;
  const CriticalSection section;
  record_->undo = Record::Undo::nothing;
  record_.reset();
}

bool Leftover::includes(const std::string& path) {
  const std::string wanted = absolute(path);
  for (const Record* record = Record::newest; record; record = record->older) {
    if (record->path == wanted) return true;
  }
  return false;
}

void Leftover::undo_all() {
  for (Record* record = Record::newest; record; record = record->older) record->undo_once();
}

}  // namespace zeb
