// What one run of the two-way engine says about the pairs that it compares.
#pragma once

#include <string>
#include <string_view>

#include "base/sink.h"
#include "diff/diff.h"
#include "diff/diff_options.h"

namespace zeb {

/// Functions that return a number return `diff_same`, `diff_different` or `diff_trouble`.
class Report {
 public:
  Report(std::string program, const DiffOptions& options, Sink& out)
      : program_(std::move(program)), options_(options), out_(out) {}
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// Prints the messages that -l has held back.
  ~Report() { out_.write(message_queue_); }

  const DiffOptions& options() const { return options_; }

  /// Compares two texts and prints the result. Texts found `depth` directories below the operands
  /// get a line that names them. Throws `EngineError`.
  int diff_2_files(const DiffText& from, const DiffText& to, int depth = 0);

  /// Whether two texts are compared as bytes rather than as lines.
  bool compares_as_bytes(std::string_view from, std::string_view to) const;

  /// Says that two files differ, without saying how.
  int briefly_report(const std::string& from, const std::string& to);

  /// Says under -s that two files are the same.
  int report_identical(const std::string& from, const std::string& to);

  /// A line of the output that is no part of a script.
  void message(std::string_view line);

  /// Prints the text on standard error.
  int trouble(std::string_view text) const;

 private:
  void begin_output(const DiffText& from, const DiffText& to, int depth);

  std::string program_;
  const DiffOptions& options_;
  Sink& out_;
  std::string message_queue_;
};

}  // namespace zeb
