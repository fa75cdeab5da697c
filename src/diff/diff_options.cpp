/*
 * Turns the words of a diff command line into the options that the engine works with.
 * parse_diff_options takes option codes from the parser one at a time and hands them to an
 * OptionReader, which offers each code to its groups of handlers until one accepts it. Settings
 * that depend on several options, such as the context length and the group formats, are kept aside
 * and settled in finish, which must therefore come after the last option. Bad numbers and unknown
 * options throw, while conflicting styles or formats and faulty patterns are reported through
 * diff_error.
 */
#include "diff/diff_options.h"

#include <algorithm>
#include <array>

#include "base/options.h"
#include "diff/engine.h"

namespace zeb {
namespace {

constexpr std::string_view diff_usage = R"([OPTION]... FILE1 FILE2

  -i  --ignore-case  Treat upper and lower case as the same.
  -w  --ignore-all-space  Disregard white space altogether.
  -b  --ignore-space-change  Disregard how much white space there is.
  -B  --ignore-blank-lines  Leave out changes that hold only empty lines.
  -I RE  --ignore-matching-lines=RE  Leave out changes in which every line matches RE.
  -a  --text  Compare files by line even if they look binary.

  -c  -C NUM  --context[=NUM]  Show both texts with NUM (default 3) lines of context.
  -u  -U NUM  --unified[=NUM]  Show one text with NUM (default 3) lines of context.
    -NUM  Set the number of context lines.
    -L LABEL  --label LABEL  Put LABEL in the header, for the file's name and time.
    -p  --show-c-function  Name the C function that each change is in.
    -F RE  --show-function-line=RE  Name the nearest line above that matches RE.
  -q  --brief  Say only whether the files differ.
  -e  --ed  Write an ed script.
  -n  --rcs  Write an RCS edit script.
  -y  --side-by-side  Show the files in two columns.
    -W NUM  --width=NUM  Make lines at most NUM (default 130) columns wide.
    --left-column  Show common lines on the left only.
    --suppress-common-lines  Leave out common lines.
  -DNAME  --ifdef=NAME  Merge the files, with the differences under `#ifdef NAME'.
  --GTYPE-group-format=GFMT  Merge them, writing each GTYPE group with GFMT.
  --line-format=LFMT  Merge them, writing every line with LFMT.
  --LTYPE-line-format=LFMT  Merge them, writing each LTYPE line with LFMT.
    LTYPE is `old', `new' or `unchanged'.  GTYPE is one of those, or `changed'.
    GFMT may contain:
      %<  the group's lines in FILE1
      %>  the group's lines in FILE2
      %=  the group's lines that are in both
      %[-][WIDTH][.[PREC]]{doxX}LETTER  the value of LETTER, as printf writes it
        Upper case is for the new group, lower case for the old:
          F  the number of the first line
          L  the number of the last line
          N  the number of lines, L-F+1
          E  F-1
          M  L+1
    LFMT may contain:
      %L  the line
      %l  the line without its newline
      %[-][WIDTH][.[PREC]]{doxX}n  the line's number, as printf writes it
    Either GFMT or LFMT may contain:
      %%  a percent sign
      %c'C'  the character C
      %c'\OOO'  the character whose octal code is OOO

  -l  --paginate  Divide the output into pages (not supported).
  -t  --expand-tabs  Write tabs as blanks.
  -T  --initial-tab  Put a tab before each line's text, so that its tabs line up.

  -r  --recursive  Compare subdirectories too.
  -N  --new-file  Take a file that is in one directory only as empty in the other.
  -P  --unidirectional-new-file  Do so only for a file that the first directory lacks.
  -s  --report-identical-files  Say so when two files are the same.
  -x PAT  --exclude=PAT  Pass over names that match PAT.
  -X FILE  --exclude-from=FILE  Pass over names that match a pattern in FILE.
  -S FILE  --starting-file=FILE  Begin the comparison of directories at FILE.

  --horizon-lines=NUM  Compare NUM lines of the identical beginning and end as well.
  -d  --minimal  Find the fewest changes, however long it takes.
  -H  --speed-large-files  Be quicker on large files with many small changes.

  -v  --version  Show the version.
  --help  Show this help.

If FILE1 or FILE2 is `-', read standard input.
)";

// Codes for options without a letter. They start above the ASCII characters so that none equals a
// short option. A new one needs an entry in long_options and a case in one of OptionReader's
// accept functions.
enum LongOnly {
  left_column = 129,
  suppress_common_lines,
  sdiff_merge_assist,
  old_line_format,
  new_line_format,
  unchanged_line_format,
  line_format,
  old_group_format,
  new_group_format,
  unchanged_group_format,
  changed_group_format,
  horizon_lines,
  help,
  binary,
};

// A colon means that the letter before it takes a value. The digits are options in their own
// right, so `-12` arrives as '1' and then '2', and OptionReader::accept joins them.
constexpr const char* letters = "0123456789abBcC:dD:efF:hHiI:lL:nNpPqrsS:tTuU:vwW:x:X:y";

// Names with the same meaning share a code. A value is optional for --context and --unified but
// required for -C and -U, which have the same codes, so the handler must cope with a missing one.
// The empty entry ends the table.
constexpr auto long_options = std::to_array<option>({
    {"ignore-blank-lines", no_argument, nullptr, 'B'},
    {"context", optional_argument, nullptr, 'C'},
    {"ifdef", required_argument, nullptr, 'D'},
    {"show-function-line", required_argument, nullptr, 'F'},
    {"speed-large-files", no_argument, nullptr, 'H'},
    {"ignore-matching-lines", required_argument, nullptr, 'I'},
    {"label", required_argument, nullptr, 'L'},
    {"file-label", required_argument, nullptr, 'L'},
    {"new-file", no_argument, nullptr, 'N'},
    {"entire-new-file", no_argument, nullptr, 'N'},
    {"unidirectional-new-file", no_argument, nullptr, 'P'},
    {"starting-file", required_argument, nullptr, 'S'},
    {"initial-tab", no_argument, nullptr, 'T'},
    {"width", required_argument, nullptr, 'W'},
    {"text", no_argument, nullptr, 'a'},
    {"ascii", no_argument, nullptr, 'a'},
    {"ignore-space-change", no_argument, nullptr, 'b'},
    {"minimal", no_argument, nullptr, 'd'},
    {"ed", no_argument, nullptr, 'e'},
    {"forward-ed", no_argument, nullptr, 'f'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"paginate", no_argument, nullptr, 'l'},
    {"print", no_argument, nullptr, 'l'},
    {"rcs", no_argument, nullptr, 'n'},
    {"show-c-function", no_argument, nullptr, 'p'},
    {"brief", no_argument, nullptr, 'q'},
    {"recursive", no_argument, nullptr, 'r'},
    {"report-identical-files", no_argument, nullptr, 's'},
    {"expand-tabs", no_argument, nullptr, 't'},
    {"version", no_argument, nullptr, 'v'},
    {"ignore-all-space", no_argument, nullptr, 'w'},
    {"exclude", required_argument, nullptr, 'x'},
    {"exclude-from", required_argument, nullptr, 'X'},
    {"side-by-side", no_argument, nullptr, 'y'},
    {"unified", optional_argument, nullptr, 'U'},
    {"left-column", no_argument, nullptr, left_column},
    {"suppress-common-lines", no_argument, nullptr, suppress_common_lines},
    {"sdiff-merge-assist", no_argument, nullptr, sdiff_merge_assist},
    {"old-line-format", required_argument, nullptr, old_line_format},
    {"new-line-format", required_argument, nullptr, new_line_format},
    {"unchanged-line-format", required_argument, nullptr, unchanged_line_format},
    {"line-format", required_argument, nullptr, line_format},
    {"old-group-format", required_argument, nullptr, old_group_format},
    {"new-group-format", required_argument, nullptr, new_group_format},
    {"unchanged-group-format", required_argument, nullptr, unchanged_group_format},
    {"changed-group-format", required_argument, nullptr, changed_group_format},
    {"horizon-lines", required_argument, nullptr, horizon_lines},
    {"help", no_argument, nullptr, help},
    {"binary", no_argument, nullptr, binary},
    {},
});

/// A number of lines or columns. More than any text has makes no difference.
int parse_count(std::string_view digits, const char* complaint, int least = 0) {
  const int count = std::min(leading_number(digits), most_lines);
  // An empty string passes the digit test, and give_context relies on that when a -NUM option
  // begins. A sign is not a digit, so "-1" is refused, as is "12x".
  if (!std::ranges::all_of(digits, is_digit) || count < least) throw EngineError{complaint};
  return count;
}

/// Collects the options one by one, and then derives what they leave open.
class OptionReader {
 public:
  explicit OptionReader(std::string program) : program_(std::move(program)) {}

  void accept(int code, const MaybeString& value) {
    const bool digit = code >= '0' && code <= '9';
    if (digit) {
      // The first digit of a run starts the context length, and later ones extend it: `-12` goes
      // from "" to "1" to "12". In `-1 -u -2` the -u ends the run, so the 2 starts a second length
      // and give_context throws.
      if (!after_digit_) give_context("");
      *context_ += static_cast<char>(code);
    } else if (!accept_flag(code) && !accept_style(code, value) &&
               !accept_value(code, value.value_or("")) &&
               !accept_format(code, value.value_or(""))) {
      // Reached by a code that no group accepts. The groups are tried in turn, and the first that
      // returns true ends the search.
      throw EngineError{.suggest_help = true};
    }
    // Set after the handlers have run, because the test above needs to know about the option
    // before this one.
    after_digit_ = digit;
  }

  DiffOptions finish() {
    using enum OutputStyle;
    // Decided here and not when -p is read, because a -u may still follow it. So -p alone selects
    // the context style, and `-p -u` remains unified without a complaint.
    if (show_c_function_ && options_.style != unified) specify_style(context);
    if (options_.style == context || options_.style == unified) {
      // The cap is applied here because digits from -NUM are appended without passing through
      // parse_count. A length given with any other style has no effect, and it does not select a
      // style by itself.
      options_.compare.context = std::min(leading_number(context_.value_or("3")), most_lines);
    }
    // An ed script cannot express a missing newline at the end of a text, so a difference in that
    // alone is not counted for these two styles.
    options_.compare.rules.ignore_final_newline =
        options_.style == ed || options_.style == forward_ed;

    IfdefFormats& formats = options_.formats;
    formats.old_line = old_line_.value_or("%l\n");
    formats.new_line = new_line_.value_or("%l\n");
    formats.unchanged_line = unchanged_line_.value_or("%l\n");
    // A format for unchanged groups also serves old and new groups that have none of their own. If
    // X is given for unchanged groups alone, old, new and unchanged groups all use X.
    formats.old_group = old_group_.value_or(unchanged_group_.value_or("%<"));
    formats.new_group = new_group_.value_or(unchanged_group_.value_or("%>"));
    formats.unchanged_group = unchanged_group_.value_or("%=");
    // Must follow the two assignments it is built from. With no group formats given it becomes
    // "%<%>", the old lines and then the new ones; with X for unchanged groups alone it becomes
    // "XX".
    formats.changed_group = changed_group_.value_or(formats.old_group + formats.new_group);
    // Moves the options out, so the reader is used up and finish can be called just once.
    return std::move(options_);
  }

 private:
  bool accept_flag(int code) {
    switch (code) {
      case 'a': options_.always_text = true; break;
      case 'b': options_.compare.rules.ignore_space_change = true; break;
      case 'B': options_.ignore_blank_lines = true; break;
      case 'd': options_.compare.search.minimal = true; break;
      case 'H': options_.compare.search.heuristic = true; break;
      case 'i': options_.compare.rules.ignore_case = true; break;
      case 'l': options_.paginate = true; break;
      // -N does all that -P does and more, hence the fall through.
      case 'N': options_.directories.absent_new_is_empty = true; [[fallthrough]];
      case 'P': options_.directories.absent_old_is_empty = true; break;
      case 'q': options_.brief = true; break;
      case 'r': options_.directories.recursive = true; break;
      case 's': options_.report_identical = true; break;
      case 't': options_.expand_tabs = true; break;
      case 'T': options_.initial_tab = true; break;
      case 'w': options_.compare.rules.ignore_all_space = true; break;
      case left_column: options_.side_by_side.left_column = true; break;
      case suppress_common_lines: options_.side_by_side.suppress_common_lines = true; break;
      // Accepted without effect, so that command lines containing them still work.
      case 'h':
      case binary: break;
      // Tells accept to try the next group; it is not an error yet.
      default: return false;
    }
    return true;
  }

  bool accept_style(int code, const MaybeString& length) {
    // A bare --context or --unified leaves the length open, for -NUM to give or for finish to set
    // to 3.
    if ((code == 'C' || code == 'U') && length) give_context(*length);
    switch (code) {
      case 'c':
      case 'C': specify_style(OutputStyle::context); break;
      case 'u':
      case 'U': specify_style(OutputStyle::unified); break;
      case 'e': specify_style(OutputStyle::ed); break;
      case 'f': specify_style(OutputStyle::forward_ed); break;
      case 'n': specify_style(OutputStyle::rcs); break;
      // Implies the side-by-side style, so it goes on into that case.
      case sdiff_merge_assist: options_.side_by_side.merge_assist = true; [[fallthrough]];
      case 'y': specify_style(OutputStyle::side_by_side); break;
      case 'p':
        show_c_function_ = true;
        // Matches a line whose first character is a letter, '_' or '$', as C definitions usually
        // begin. It joins the patterns from -F in one list, and a line that matches any of them
        // counts.
        add_regexp(options_.function_lines, "^[_a-zA-Z$]");
        break;
      default: return false;
    }
    return true;
  }

  bool accept_value(int code, const std::string& value) {
    switch (code) {
      case 'F': add_regexp(options_.function_lines, value); break;
      case 'I': add_regexp(options_.ignored_lines, value); break;
      case 'L':
        // There is one label for each of the two texts, so a third throws.
        if (options_.labels.size() == 2) throw EngineError{"too many file label options"};
        options_.labels.push_back(value);
        break;
      case 'S': options_.directories.starting_file = value; break;
      case 'W':
        // The least width is 1, so `-W 0` is refused, whereas 0 is a valid horizon below.
        options_.side_by_side.width =
            parse_count(value, "column width must be a positive integer", 1);
        break;
      case 'x': options_.directories.excluded.push_back(value); break;
      case 'X': exclude_from(value); break;
      case horizon_lines:
        options_.compare.horizon_lines =
            parse_count(value, "horizon must be a nonnegative integer");
        break;
      default: return false;
    }
    return true;
  }

  bool accept_format(int code, const std::string& text) {
    constexpr const char* line = "conflicting line format";
    constexpr const char* group = "conflicting group format";
    switch (code) {
      case 'D': specify_ifdef(text); break;
      case old_line_format: specify_formats({{old_line_, text}}, line); break;
      case new_line_format: specify_formats({{new_line_, text}}, line); break;
      case unchanged_line_format: specify_formats({{unchanged_line_, text}}, line); break;
      case line_format:
        // All three go in one call, so that a clash with earlier formats yields one complaint and
        // not three.
        specify_formats({{old_line_, text}, {new_line_, text}, {unchanged_line_, text}}, line);
        break;
      case old_group_format: specify_formats({{old_group_, text}}, group); break;
      case new_group_format: specify_formats({{new_group_, text}}, group); break;
      case unchanged_group_format: specify_formats({{unchanged_group_, text}}, group); break;
      case changed_group_format: specify_formats({{changed_group_, text}}, group); break;
      default: return false;
    }
    return true;
  }

  void give_context(const std::string& digits) {
    // Even the same number twice is refused: `-C 3 -U 3` throws, unlike a repeated style or
    // format.
    if (context_) throw EngineError{"context length specified twice"};
    // Called for its check alone. The digits are kept as text because accept may have to append
    // more of them.
    parse_count(digits, "invalid context length argument");
    context_ = digits;
  }

  void specify_style(OutputStyle style) {
    // The normal style stands for none chosen yet, so the first choice passes quietly, as does a
    // repetition. After `-c -u` the conflict is reported and the later style, unified, is the one
    // stored.
    if (options_.style != OutputStyle::normal && options_.style != style) {
      diff_error(program_, "conflicting specifications of output style");
    }
    options_.style = style;
  }

  struct FormatSetting {
    // A reference to one of the reader's members. This lets specify_formats assign through it even
    // though the elements of an initializer_list are const.
    MaybeString& slot;
    std::string text;
  };

  void specify_formats(std::initializer_list<FormatSetting> formats, const char* complaint) {
    specify_style(OutputStyle::ifdef);
    bool conflict = false;
    for (const auto& [slot, text] : formats) {
      // Compared before the slot is overwritten. After --old-line-format=A, --line-format=B is a
      // conflict and B replaces A, while --line-format=A is none.
      conflict = conflict || (slot && *slot != text);
      slot = text;
    }
    if (conflict) diff_error(program_, complaint);
  }

  void specify_ifdef(const std::string& macro) {
    const char* name = macro.c_str();
    specify_formats({{old_group_, format("#ifndef %s\n%%<#endif /* not %s */\n", name, name)},
                     {new_group_, format("#ifdef %s\n%%>#endif /* %s */\n", name, name)},
                     {unchanged_group_, "%="},
                     {changed_group_, format("#ifndef %s\n%%<#else /* %s */\n%%>#endif /* %s */\n",
                                             name, name, name)}},
                    "conflicting #ifdef formats");
  }

  void add_regexp(std::vector<Regex>& list, const std::string& pattern) const {
    Regex regex(pattern);
    // A faulty pattern is reported and left out of the list, so the matching code meets compiled
    // patterns only.
    if (regex.fault()) return diff_error(program_, concat(pattern, ": ", regex.fault()));
    list.push_back(std::move(regex));
  }

  void exclude_from(const std::string& file) {
    const MaybeString patterns = read_operand(file, Mode::binary);
    if (!patterns) throw EngineError{with_reason(file)};
    // Each line of the file is one pattern, added to those from -x.
    for (const std::string_view pattern : split_lines(*patterns)) {
      options_.directories.excluded.emplace_back(pattern);
    }
  }

  std::string program_;
  DiffOptions options_;
  // Unset means that no length was given, which finish turns into 3.
  MaybeString context_;  // Its digits.
  bool after_digit_ = false;
  bool show_c_function_ = false;
  // Unset differs from empty: an empty format was asked for and writes nothing, while an unset one
  // gets its default in finish.
  MaybeString old_line_, new_line_, unchanged_line_;
  MaybeString old_group_, new_group_, unchanged_group_, changed_group_;
};

}  // namespace

bool DiffOptions::no_diff_means_no_output() const {
  // The side-by-side style prints common lines too, so equal texts give no output only if those
  // are suppressed.
  if (style == OutputStyle::side_by_side) return side_by_side.suppress_common_lines;
  // The merged form prints equal texts unless the unchanged group is empty, or is just its lines
  // and these have an empty format. It reads the formats that finish fills in, so it is meaningful
  // only after that.
  return style != OutputStyle::ifdef || formats.unchanged_group.empty() ||
         (formats.unchanged_group == "%=" && formats.unchanged_line.empty());
}

std::optional<DiffCommandLine> parse_diff_options(const Arguments& words) {
  OptionParser parser(words, letters, long_options.data());
  OptionReader reader(words.front());
  while (const int code = parser.next()) {
    // Ends the parsing at once, so later words are not looked at. An earlier option with a bad
    // value has already thrown by then.
    if (code == 'v' || code == help) {
      code == 'v' ? print_version("diff") : print_help(words.front(), diff_usage);
      return std::nullopt;
    }
    reader.accept(code, parser.optional_value());
  }
  // Both parts are read after the loop, when the parser has gone through all the options.
  DiffCommandLine command{.options = reader.finish(), .operands = parser.operands()};
  for (const std::string& word : parser.option_words()) {
    // Every word gets a blank in front, so `-r -u` becomes " -r -u" and can be put straight after
    // a program's name.
    command.options.switch_string += concat(" ", word);
  }
  return command;
}

}  // namespace zeb
