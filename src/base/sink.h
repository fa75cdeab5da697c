// Somewhere to write bytes to.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zeb {

/// A sink that can fail remembers the failure and tells its owner at the end,
/// so that those who only write need not check.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(std::string_view bytes) = 0;
  [[gnu::format(printf, 2, 3)]] void print(const char* pattern, ...);
};

/// Collects the bytes in memory.
class StringSink final : public Sink {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  void reserve(std::size_t size) { text_.reserve(size); }
  const std::string& text() const { return text_; }
  std::string take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
};

}  // namespace zeb
