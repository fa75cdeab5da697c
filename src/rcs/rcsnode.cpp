#include "rcs/rcsnode.h"

#include <algorithm>
#include <unordered_map>

#include "base/dates.h"
#include "base/messages.h"
#include "base/revnum.h"
#include "platform/paths.h"
#include "rcs/delta_store.h"
#include "rcs/edit_script.h"
#include "rcs/numbers.h"
#include "rcs/tokenizer.h"

namespace zeb {
namespace {

constexpr const char* not_an_rcs_file = "`%s' does not appear to be a valid rcs file";

MaybeString unless_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Arguments words_of(const RcsValue& value) {
  return line2argv(value.bytes().view(), rcs_white_space);
}

/// What the first stage has read.
struct FirstStage {
  bool valid = false;        ///< False if the file is no RCS file.
  MaybeString end_key = {};  ///< That of the phrase that ends the administrative section.
};

FirstStage read_head(rcsnode& rcs) {
  rcsbuf in(rcs.store->image());
  auto phrase = in.getkey();
  if (!phrase || phrase->key == "desc") return {};
  if (phrase->key == "head") rcs.head = unless_empty(phrase->value.copy());

  phrase = in.getkey();
  if (!phrase || phrase->key == "desc") return {};
  if (phrase->key == "branch") {
    const std::string number = phrase->value.copy();
    rcs.branch = unless_empty(is_branch_number(number) ? number : truncate_revnum(number));
  }

  bool expand_seen = false;
  for (; phrase && phrase->key != "desc" && !is_digits_and_dots(phrase->key);
       phrase = in.getkey()) {
    if (phrase->key == "expand" && !std::exchange(expand_seen, true)) {
      rcs.expand = unless_empty(phrase->value.copy());
    }
  }
  return {.valid = true, .end_key = phrase ? MaybeString(phrase->key) : std::nullopt};
}

/// A sound file names its head before any other revision, as it is written. Where the first
/// stage sees another order, the rest of the structure is read at once, so that a head that is no
/// root of the revisions is reported before any text is taken for the head's.
bool may_be_damaged(const rcsnode& rcs, const MaybeString& end_key) {
  if (!end_key) return false;  // Cut short: that shows when more is read.
  return is_digits_and_dots(*end_key) ? end_key != rcs.head : rcs.head.has_value();
}

RcsFile RCS_parsercsfile_i(File file, const std::string& path) {
  auto rcs = std::make_shared<rcsnode>();
  rcs->path = path;
  rcs->head_only = true;
  rcs->store = std::make_shared<DeltaStore>(std::move(file), path);
  const FirstStage read = read_head(*rcs);
  if (!read.valid) {
    error(not_an_rcs_file, path.c_str());
    return nullptr;
  }
  if (may_be_damaged(*rcs, read.end_key)) RCS_reparsercsfile(*rcs);
  return rcs;
}

/// Reads what lies between the start of the file and its delta texts.
class HeaderReader {
 public:
  explicit HeaderReader(rcsnode& rcs) : rcs_(rcs), in_(rcs.store->image()) {}

  void read() {
    read_admin();
    while (key_ != "desc") getdelta();
    rcs_.desc = value_;
    rcs_.store->set_start(in_.position());
  }

 private:
  /// A delta header begins like a phrase whose key is the number.
  static bool begins_delta(std::string_view key, std::string_view value) {
    return value.starts_with("date") && is_digits_and_dots(key);
  }

  Phrase next_phrase(const char* at_end) {
    const auto phrase = in_.getkey();
    if (!phrase) fatal(at_end, in_.name());
    return *phrase;
  }

  /// Whether this begins the next delta header or the description, and is kept for that.
  bool ends_section(std::string_view key, std::string_view value) {
    if (key != "desc" && !begins_delta(key, value)) return false;
    key_ = key;
    value_ = value;
    return true;
  }

  void add_field(RcsFields& fields, std::string_view key, std::string value) {
    RcsField field{std::string(key), std::move(value)};
    if (std::ranges::find(fields, key, &RcsField::key) == fields.end()) {
      fields.push_back(std::move(field));
    } else {
      error("warning: duplicate key `%s' in RCS file `%s'", field.key.c_str(), in_.name());
    }
  }

  void read_admin() {
    for (bool after_locks = false;;) {
      const auto [key, value] =
          next_phrase(after_locks ? "premature end of file reading %s" : not_an_rcs_file);
      if (std::exchange(after_locks, key == "locks") && key == "strict" && value.raw.empty()) {
        rcs_.strict_locks = true;
      } else if (key == "access") {
        rcs_.access = words_of(value);
      } else if (key == "locks") {
        rcs_.locks_data = value.copy();
      } else if (key == "symbols") {
        rcs_.symbols_data = value.copy();
      } else if (key == "comment") {
        rcs_.comment = unless_empty(value.copy());
      } else if (ends_section(key, value.bytes().view())) {
        return;
      } else if (key != "head" && key != "branch" && key != "expand") {
        add_field(rcs_.other, key, value.polished());
      }
    }
  }

  void getdelta() {
    rcsvers revision{.version = std::string(key_)};
    revision.date = trim_left(std::string_view(value_).substr(4), rcs_white_space);
    revision.author = required("author");
    revision.state = required("state");
    if (const auto branches = link("branches")) {
      revision.branches = words_of(*branches);
      if (const auto next = link("next")) {
        revision.next = unless_empty(next->copy());
        read_newphrases(revision);
      }
    }
    // To keep only one of them would lose the other at the next rewrite.
    std::string number = revision.version;
    if (!rcs_.versions.addnode(number, std::move(revision))) {
      fatal("invalid rcs file %s: revision %s is given twice", in_.name(), number.c_str());
    }
  }

  std::string required(const char* key) {
    const Phrase phrase = next_phrase(cut_short);
    if (phrase.key != key) {
      fatal("unable to parse %s; `%s' not in the expected place", in_.name(), key);
    }
    return phrase.value.copy();
  }

  /// The value of the next phrase, whatever its key, unless the description comes early.
  std::optional<RcsValue> link(const char* key) {
    const Phrase phrase = next_phrase(cut_short);
    if (phrase.key != "desc") return phrase.value;
    error("warning: '%s' keyword missing from %s", key, in_.name());
    ends_section(phrase.key, phrase.value.copy());
    return std::nullopt;
  }

  void read_newphrases(rcsvers& revision) {
    for (;;) {
      const auto key = in_.getid();
      if (!key) fatal(cut_short, in_.name());
      std::string value = *key == "desc" ? in_.getstring().copy() : read_words();
      if (ends_section(*key, value)) return;
      if (*key == "dead") {
        revision.state = "dead";
      } else {
        add_field(revision.other_delta, *key, std::move(value));
      }
    }
  }

  std::string read_words() {
    std::string words;
    while (const auto word = in_.getword()) {
      words.append(words.empty() ? "" : " ").append(word->bytes().view());
    }
    return words;
  }

  static constexpr const char* cut_short = "unexpected end of file reading %s";

  rcsnode& rcs_;
  rcsbuf in_;
  std::string_view key_;  // With `value_`, the phrase that ended the last section.
  std::string value_;
};

template <typename Visit>
void for_each_link(const rcsnode& rcs, const rcsvers& revision, Visit visit) {
  const auto follow = [&](const std::string& number) {
    if (const rcsvers* target = rcs.versions.findnode(number)) visit(target);
  };
  if (revision.next) follow(*revision.next);
  std::ranges::for_each(revision.branches, follow);
}

/// Whether both lie on the trunk, whose first field may differ, or on the same branch.
bool on_one_line(std::string_view a, std::string_view b) {
  return is_trunk_revision(a) ? is_trunk_revision(b) : truncate_revnum(a) == truncate_revnum(b);
}

/// Makes sure that each number fits where it stands: a revision's own has an odd count of dots, a
/// branch bears the number of the revision that it starts from and two fields more, and a next
/// link stays on its branch, or on the trunk. Lookups go by the numbers, and would miss the rest.
void check_numbers(const rcsnode& rcs) {
  const char* path = rcs.path.c_str();
  for (const auto& [number, revision] : rcs.versions) {
    if (!RCS_valid_rev(number) || is_branch_number(number)) {
      fatal("invalid rcs file %s: %s is no revision number", path, number.c_str());
    }
    for (const std::string& first : revision.branches) {
      if (lies_within(first, number) && numdots(first) == numdots(number) + 2) continue;
      fatal("invalid rcs file %s: %s cannot start a branch of revision %s", path, first.c_str(),
            number.c_str());
    }
    if (revision.next && !on_one_line(number, *revision.next)) {
      fatal("invalid rcs file %s: revision %s leads to %s, which is on another branch", path,
            number.c_str(), revision.next->c_str());
    }
  }
}

/// An entry that is no pair means nothing to a lookup, and the next rewrite would drop it.
void check_entries(const rcsnode& rcs, std::string_view text, const char* list) {
  for_each_entry(text, [&](std::string_view entry) {
    if (split_entry(entry)) return false;
    fatal("invalid rcs file %s: the entry `%s' of its %s lacks a name or a colon", rcs.path.c_str(),
          std::string(entry).c_str(), list);
  });
}

/// Makes sure that every walk along the links ends and meets no revision twice, and that the head
/// is where they start: its text is whole, and the others are built from it.
void check_links(const rcsnode& rcs) {
  std::unordered_map<const rcsvers*, int> links_to;
  links_to.reserve(rcs.versions.size());
  for (const auto& node : rcs.versions) {
    for_each_link(rcs, node.data, [&](const rcsvers* target) { ++links_to[target]; });
  }
  std::vector<const rcsvers*> reached;
  for (const auto& node : rcs.versions) {
    if (!links_to.contains(&node.data)) reached.push_back(&node.data);
  }
  for (std::size_t done = 0; done < reached.size(); ++done) {
    for_each_link(rcs, *reached[done], [&](const rcsvers* target) {
      if (links_to[target] == 1) reached.push_back(target);
    });
  }
  if (reached.size() != rcs.versions.size()) {
    fatal("invalid rcs file %s: the links between its revisions form a circle", rcs.path.c_str());
  }
  const rcsvers* head = rcs.head ? rcs.versions.findnode(*rcs.head) : nullptr;
  if (rcs.head && !head) {
    fatal("invalid rcs file %s: its head %s is no revision of it", rcs.path.c_str(),
          rcs.head->c_str());
  }
  // A link to a missing revision is reported when it is followed.
  if (head ? links_to.contains(head) : !rcs.versions.empty()) {
    fatal("invalid rcs file %s: some revisions cannot be reached from the head", rcs.path.c_str());
  }
}

/// A date that names no moment would be written again as it stands, and shown as a date.
void check_dates(const rcsnode& rcs) {
  for (const auto& [number, revision] : rcs.versions) {
    if (is_rcs_date(revision.date)) continue;
    fatal("invalid rcs file %s: the date %s of revision %s is no date", rcs.path.c_str(),
          revision.date.c_str(), number.c_str());
  }
}

void warn_of_duplicate_keys(const rcsnode& rcs, const deltatext& delta) {
  if (delta.other.empty()) return;
  NameList seen;
  seen.addnode("log");
  for (const Phrase& phrase : delta.other) {
    const std::string key(phrase.key);
    if (seen.addnode(key)) continue;
    error("warning: duplicate key `%s' in version `%s' of RCS file `%s'", key.c_str(),
          std::string(delta.version).c_str(), rcs.path.c_str());
  }
}

LineCounts count_changes(std::string_view script, const std::string& path) {
  const auto commands = parse_edit_script(script, path);
  if (!commands) fatal("invalid rcs file %s: premature end of value", path.c_str());
  LineCounts counts;
  for (const EditCommand& command : *commands) {
    (command.kind == EditCommand::Kind::add ? counts.added : counts.deleted) += command.count;
  }
  return counts;
}

}  // namespace

std::string rcs_path(std::string_view repository, std::string_view file) {
  return concat(repository, "/", file, rcs_suffix);
}

std::string attic_path(std::string_view repository, std::string_view file) {
  return concat(repository, "/", attic_dir, "/", file, rcs_suffix);
}

std::string working_name(std::string_view path) {
  std::string name = last_component(path);
  if (name.ends_with(rcs_suffix)) name.erase(name.rfind(rcs_suffix));
  return name;
}

RcsFile RCS_parse(std::string_view file, std::string_view repository) {
  for (const bool in_attic : {false, true}) {
    const std::string path = in_attic ? attic_path(repository, file) : rcs_path(repository, file);
    if (File opened = File::open(path, Mode::binary)) {
      RcsFile rcs = RCS_parsercsfile_i(std::move(opened), path);
      // To go on as if there were no file would remove the working file and its entry.
      if (!rcs) error_exit();
      rcs->in_attic = in_attic;
      return rcs;
    }
    if (errno != ENOENT) fatal(errno, "cannot open %s", path.c_str());
  }
  return nullptr;
}

RcsFile RCS_parsercsfile(const std::string& path) {
  if (File file = File::open(path, Mode::binary)) return RCS_parsercsfile_i(std::move(file), path);
  error(errno, "Couldn't open rcs file `%s'", path.c_str());
  return nullptr;
}

void RCS_reparsercsfile(rcsnode& rcs) {
  if (!rcs.head_only) return;
  HeaderReader(rcs).read();
  check_numbers(rcs);
  check_links(rcs);
  check_dates(rcs);
  check_entries(rcs, rcs.symbols_data, "symbols");
  check_entries(rcs, rcs.locks_data, "locks");
  rcs.head_only = false;
}

void RCS_fully_parse(rcsnode& rcs) {
  RCS_reparsercsfile(rcs);
  check_delta_texts(rcs);
  for (auto& [number, revision] : rcs.versions) {
    if (!revision.unwritten) warn_of_duplicate_keys(rcs, RCS_getdeltatext(rcs, revision));
    revision.log = delta_log(rcs, revision);
    revision.changes.reset();
    if (number == rcs.head) continue;
    revision.changes = count_changes(delta_text(rcs, revision).view(), rcs.path);
  }
}

}  // namespace zeb
