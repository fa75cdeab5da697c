// What the tests of the engines share.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "diff/diff.h"
#include "support/scratch.h"

namespace zeb {

/// A line for each character.
inline std::string lines(std::string_view characters) {
  std::string text;
  for (const char c : characters) text += {c, '\n'};
  return text;
}

/// Seeded texts made of few and awkward lines, so that many are equal.
class RandomTexts {
 public:
  std::size_t below(std::size_t limit) { return engine_() % limit; }

  std::string text(std::size_t most) {
    static const std::vector<std::string> pool = {
        "a", "a", "a", "b", "b", "", ".", "..", ".x", "@", "@@", "c\r", {"\0z", 2}, "d1 1", "\t"};
    std::string result;
    for (std::size_t count = below(most + 1); count > 0; --count) {
      result += (below(6) == 0 ? std::to_string(below(1000)) : pool[below(pool.size())]) + "\n";
    }
    return result;
  }

  /// With some lines dropped and some added.
  std::string edited(std::string_view original) {
    std::string result;
    while (!original.empty()) {
      const std::string line = concat(take_until(original, "\n"), "\n");
      if (below(8) == 0) result += text(3);
      if (below(8) != 0) result += line;
    }
    return result + text(below(2));
  }

  std::string perhaps_unfinished(std::string text) {
    if (!text.empty() && below(3) == 0) text.pop_back();
    return text;
  }

 private:
  std::mt19937 engine_{1};
};

class EngineTest : public ScratchTest {
 protected:
  Outcome outcome_of(const std::function<int()>& engine) const {
    int status = 0;
    Outcome outcome = capture([&] { status = engine(); });
    outcome.status = status;
    return outcome;
  }

  /// Runs an engine on a command line whose words are separated by blanks.
  Outcome run(std::string_view command) const {
    const Arguments words = line2argv(command);
    return outcome_of([&] { return words[0] == "diff3" ? diff3_run(words) : diff_run(words); });
  }

  /// What two texts in memory give.
  static std::string compare(const Arguments& options, std::string_view from, std::string_view to) {
    StringSink out;
    diff_texts(options, {.name = "old", .bytes = from}, {.name = "new", .bytes = to}, out);
    return out.take();
  }

  /// What a program makes of `text`, in the file `subject`, with `script` as its input.
  static std::string apply(const std::string& program, std::string_view text,
                           std::string_view script) {
    write("subject", text);
    write("script", script);
    EXPECT_EQ(std::system((program + " subject <script >/dev/null").c_str()), 0) << script;
    return read("subject");
  }
};

}  // namespace zeb
