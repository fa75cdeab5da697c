// Reading the options of a command line.
#pragma once

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"

namespace zeb {

/// `getopt_long` over a copy of the words, the first of which is the name for its messages.
/// The C library keeps the position, so one parser must be finished before the next is made.
class OptionParser {
 public:
  enum class Complaints { printed, suppressed };

  OptionParser(Arguments words, const char* letters, const option* long_options = nullptr,
               Complaints complaints = Complaints::printed);
  OptionParser(const OptionParser&) = delete;
  OptionParser& operator=(const OptionParser&) = delete;

  /// The next option's letter or code, `?` for a faulty option, and 0 after the last one.
  int next();

  /// The value of the option just read; empty when it has none.
  std::string value() const { return value_.value_or(""); }
  const MaybeString& optional_value() const { return value_; }

  /// The long option just read, or null if it was a letter.
  const option* long_option() const;

  /// Once `next` has given 0: the words that held the options, and the others.
  Arguments option_words() const;
  Arguments operands() const;

 private:
  Arguments words_;
  std::vector<char*> argv_;  // Into `words_`, in the order in which `getopt_long` leaves them.
  const char* letters_;
  const option* long_options_;
  MaybeString value_;
  int long_index_ = -1;
  int position_ = 1;
};

/// The parser for a command: a faulty option ends the program with the command's usage text,
/// and so do empty `words`, which is how -H asks for that text.
class CommandOptions : public OptionParser {
 public:
  CommandOptions(const Arguments& words, const char* letters, std::string_view usage_text,
                 const option* long_options = nullptr);

  /// The next option's letter or code, and 0 after the last one.
  int next();

  /// The same, but -l and -R are dealt with on the way: the first sets `local`, the second clears
  /// it.
  int next(bool& local);

 private:
  std::string_view usage_text_;
};

}  // namespace zeb
