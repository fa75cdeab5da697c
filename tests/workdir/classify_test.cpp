/*
 * Checks how a file's state is decided from its entry, the repository and the disk, and how tags
 * are validated. `arrange` sets up the three sources, then `classify` opens the entries, asks for
 * the state and closes them again. Tests compare the state with the messages and with the entries
 * file left behind. Since `classify` reads the entries from disk each time, a sticky setting
 * recorded by one call is there for the next, and the order of calls matters.
 */
#include "workdir/classify.h"

#include "base/settings.h"
#include "platform/filesystem.h"
#include "support/scratch.h"
#include "workdir/admin.h"
#include "workdir/tag_check.h"

namespace zeb {
namespace {

using enum FileState;

// This is 1'000'000'000 seconds after the epoch in UTC, the time that `arrange` gives an untouched
// file. The day is padded with a blank, so there are two before the 9.
const std::string stamp = "Sun Sep  9 01:46:40 2001";

/// Revision 1.1 holds "one" and has the tag `first`; 1.2 holds "two".
std::string rcs_text(std::string_view state_of_head) {
  return concat("head 1.2; access; symbols first:1.1; locks; strict;\n",
                "1.2 date 99.02.01.00.00.00; author a; state ", state_of_head,
                "; branches; next 1.1;\n"
                "1.1 date 99.01.01.00.00.00; author a; state Exp; branches; next;\n"
                "desc @@\n1.2 log @@ text @two\n@\n1.1 log @@ text @d1 1\na1 1\none\n@\n");
}

// `live` puts the history at `f,v`, the other two below `Attic`. `dead` and `live_in_attic` differ
// just in the state of the head.
enum class Stored { nothing, live, dead, live_in_attic };
// `untouched` and `edited` have the same bytes, which match neither revision. They differ in the
// file time, so an untouched file is recognised by its stamp, not its contents.
enum class Disk { absent, untouched, one, two, edited };

class ClassifyTest : public ScratchTest {
 protected:
  void arrange(std::string_view entries, Stored stored, Disk disk) const {
    // The rows of a table share one directory, so what the previous row left must go first.
    for (const std::string& path : {repo("f,v"), repo("Attic/f,v"), std::string("f")}) {
      unlink_file(path);
    }
    write(entries_file, entries);
    if (stored != Stored::nothing) {
      write(repo(stored == Stored::live ? "f,v" : "Attic/f,v"),
            rcs_text(stored == Stored::dead ? "dead" : "Exp"));
    }
    if (disk == Disk::absent) return;
    write("f", disk == Disk::one ? "one\n" : disk == Disk::two ? "two\n" : "edited\n");
    // One second more than the stamp is enough to make the file look touched, and its contents
    // then decide.
    set_file_time("f", disk == Disk::untouched ? 1'000'000'000 : 1'000'000'001);
  }

  FileState classify(const Selection& selection = {}, const ClassifyOptions& options = {}) const {
    Entries entries = Entries::Entries_Open(options.aflag);
    // The full name differs from the file name, which shows that messages use the full one.
    const file_context file{
        .file = "f", .fullname = "d/f", .repository = repo(), .entries = &entries};
    const FileState state = Classify_File(file, selection, options).state;
    entries.Entries_Close();
    return state;
  }
};

TEST_F(ClassifyTest, DecidesFromEntryRepositoryAndDisk) {
  using enum Stored;
  using enum Disk;
  const char* suggestion = "use `zeb add' to create an entry for d/f";
  const char* impertinent = "warning: d/f is not (any longer) pertinent";
  const char* orphaned = "conflict: d/f is modified but no longer in the repository";
  // No version means no entry, `0` an added file and a leading minus a removed one; otherwise it
  // is the revision the working file came from. With 1.1 and a live head 1.2, `one` is unmodified
  // despite its newer time and is simply replaced, whereas `edited` needs a merge.
  const struct {
    MaybeString version;
    Stored stored;
    Disk disk;
    FileState state;
    std::string message = {};
  } cases[] = {
      {{}, nothing, absent, unknown, "nothing known about d/f"},
      {{}, nothing, edited, unknown, suggestion},
      {{}, live, absent, checkout},
      {{}, live, two, checkout},
      {{}, live, edited, conflict, "move away d/f; it is in the way"},
      {{}, dead, absent, up_to_date},
      {{}, dead, edited, unknown, suggestion},
      {"0", nothing, absent, remove_entry, "warning: new-born d/f has disappeared"},
      {"0", dead, edited, added},
      {"0", live_in_attic, edited, conflict, "conflict: d/f has been added, but already exists"},
      {"0", live, edited, conflict, "conflict: d/f created independently by second party"},
      {"-1.2", live, two, removed, "d/f should be removed and is still there"},
      {"-1.1", dead, absent, remove_entry},
      {"-1.2", live, absent, removed},
      {"-1.1", live, absent, conflict, "conflict: removed d/f was modified by second party"},
      {"1.2", nothing, absent, remove_entry, impertinent},
      {"1.2", nothing, untouched, remove_entry, "d/f is no longer in the repository"},
      {"1.2", nothing, edited, conflict, orphaned},
      {"1.2", live, absent, checkout},
      {"1.2", live, untouched, up_to_date},
      {"1.2", live, two, up_to_date},
      {"1.2", live, edited, modified},
      {"1.1", live, untouched, checkout},
      {"1.1", live, one, checkout},
      {"1.1", live, edited, needs_merge},
      {"1.1", dead, one, checkout},
      {"1.1", dead, edited, conflict, orphaned},
      // A version that is no revision can be compared with nothing, but replaced or forgotten.
      {"abc", live, edited, conflict, "invalid revision number `abc' in the entry for d/f"},
      {"", nothing, edited, conflict, "invalid revision number `' in the entry for d/f"},
      {"1.2.1", live, two, conflict, "invalid revision number `1.2.1' in the entry for d/f"},
      {"-", live, absent, conflict, "invalid revision number `-' in the entry for d/f"},
      {"abc", live, untouched, checkout},
      {"abc", nothing, absent, remove_entry, impertinent},
  };
  for (const auto& row : cases) {
    // A failure shows the index of its row, counted from 0.
    SCOPED_TRACE(&row - cases);
    // An empty version still makes an entry, `/f//` and the stamp, unlike a missing one, which
    // leaves the entries file empty.
    arrange(row.version ? concat("/f/", *row.version, "/", stamp, "//\n") : "", row.stored,
            row.disk);
    EXPECT_EQ(capture([&] { EXPECT_EQ(classify(), row.state); }).err,
              row.message.empty() ? "" : "zeb: " + row.message + "\n");
  }
}

TEST_F(ClassifyTest, UnderDashQOnlyAFileThatHidesADeadRevisionIsMentioned) {
  // Without this setting both situations below give the same suggestion, as the table shows.
  settings().really_quiet = true;
  arrange("", Stored::dead, Disk::edited);
  EXPECT_EQ(capture([&] { EXPECT_EQ(classify(), unknown); }).err,
            "zeb: use `zeb add' to create an entry for d/f\n");
  arrange("", Stored::nothing, Disk::edited);
  EXPECT_EQ(capture([&] { EXPECT_EQ(classify(), unknown); }).err, "");
}

TEST_F(ClassifyTest, UnderDashNATouchedFileIsRecordedInMemoryOnly) {
  const std::string entries = "/f/1.2/" + stamp + "//\n";
  // The bytes are those of 1.2 but the time is newer. Without `noexec` the entry would get a new
  // stamp, as in the next test.
  arrange(entries, Stored::live, Disk::two);
  settings().noexec = true;
  EXPECT_EQ(classify(), up_to_date);
  EXPECT_EQ(read(entries_file), entries);
  EXPECT_FALSE(exists("ZEB/Entries.Log"));
}

TEST_F(ClassifyTest, ATouchedFileGetsItsNewStampAndLosesItsConflictMarker) {
  // The part after the plus sign is a time too, but the file is one second newer. As its contents
  // equal 1.2, the entry ends up with the plain stamp of 01:46:41.
  arrange("/f/1.2/Result of merge+" + stamp + "//\n", Stored::live, Disk::two);
  EXPECT_EQ(classify(), up_to_date);
  EXPECT_EQ(read(entries_file), "/f/1.2/Sun Sep  9 01:46:41 2001//\n");
}

TEST_F(ClassifyTest, StickySettingsApplyUnlessReplacedOrReset) {
  // The sticky tag selects 1.1, so the file is current although the head is 1.2. Other keyword
  // options, or `aflag`, which drops the tag and so selects 1.2, call for a checkout.
  arrange("/f/1.1/" + stamp + "//Tfirst\n", Stored::live, Disk::untouched);
  EXPECT_EQ(classify(), up_to_date);
  EXPECT_EQ(classify({.options = "-kb"}), checkout);
  EXPECT_EQ(classify({}, {.aflag = true}), checkout);
  EXPECT_EQ(classify({.tag = "BASE"}), up_to_date);
  // The date lies between 1.1 of 1 January and 1.2 of 1 February, so it selects 1.1. It then takes
  // the place of the tag in the entry.
  EXPECT_EQ(classify({.date = "99.01.15.00.00.00"}), up_to_date);
  EXPECT_EQ(read(entries_file), "/f/1.1/" + stamp + "//D99.01.15.00.00.00\n");

  // `x+y` matches no file time, so the contents are compared. The reset removes the sticky tag
  // even from a modified file and leaves the stamp alone.
  arrange("/f/1.2/x+y//T1.2\n", Stored::live, Disk::edited);
  EXPECT_EQ(classify({}, {.aflag = true}), modified);
  EXPECT_EQ(read(entries_file), "/f/1.2/x+y//\n");
}

TEST_F(ClassifyTest, AFileInTheWayIsComparedWithTheRevisionThatWouldReplaceIt) {
  // The directory's tag applies to a file without an entry and selects 1.1. A file equal to the
  // head 1.2 is therefore in the way, while one equal to 1.1 may be replaced. With `pipeout` the
  // file on disk is no obstacle.
  write(tag_file, "Nfirst\n");
  settings().really_quiet = true;
  arrange("", Stored::live, Disk::two);
  EXPECT_EQ(classify(), conflict);
  EXPECT_EQ(classify({}, {.pipeout = true}), checkout);
  arrange("", Stored::live, Disk::one);
  EXPECT_EQ(classify(), checkout);
}

TEST_F(ClassifyTest, OnlyAClosingMarkerAtTheStartOfALineCounts) {
  // A marker needs a line start before it and a blank after it, but no line end. The last text has
  // an opening marker, an indented one and one without the blank, and none of them counts.
  const std::pair<const char*, bool> cases[] = {{">>>>>>> 1.2\n", true},
                                                {"a\n>>>>>>> ", true},
                                                {"<<<<<<< f\n >>>>>>> 1.2\n>>>>>>>\n", false}};
  for (const auto& [text, marked] : cases) {
    write("f", text);
    EXPECT_EQ(file_has_markers({.file = "f"}), marked) << text;
  }
}

using TagCheckTest = ScratchTest;

TEST_F(TagCheckTest, RemembersATagOnceItIsFound) {
  const std::string cache = repo("ZEBROOT/val-tags");
  make_directories(repo("ZEBROOT"));
  // The tag is found in a subdirectory, in `Attic` and under a dead head, so the search covers
  // these too.
  write(repo("proj/sub/Attic/f,v"), rcs_text("dead"));
  const TagScope scope{.repository = repo("proj")};
  EXPECT_EQ(capture([&] { tag_check_valid("other", scope); }),
            (Outcome{1, "", "zeb: no such tag other\n"}));
  {
    // The tag is still looked up under `noexec`, but the cache is not written.
    const ScopedValue noexec(settings().noexec, true);
    tag_check_valid("first", scope);
  }
  EXPECT_FALSE(exists(cache));
  // What follows the colon is a date, so just `first` is looked up and remembered.
  tag_check_valid_join("first:yesterday", scope);
  EXPECT_EQ(read(cache), "first y\n");
  // The group may write, despite the umask of 022 set by the fixture.
  EXPECT_EQ(permissions(cache), 0664U);
  // This directory does not exist, so the tag can be accepted only from the cache.
  tag_check_valid("first", {.repository = "nowhere"});
}

TEST_F(TagCheckTest, JudgesNumbersByTheirForm) {
  // The empty scope names no repository; these are accepted by their form or as reserved names.
  for (const char* tag : {"1.2", "1.2.2", "HEAD", "BASE"}) tag_check_valid(tag, {});
  EXPECT_EQ(capture([] { tag_check_valid("1.x", {}); }).err,
            "zeb: Numeric tag 1.x contains characters other than digits and '.'\n");
  EXPECT_EQ(capture([] { tag_check_valid_join("1.2:yesterday", {}); }).err,
            "zeb: Numeric join tag 1.2:yesterday may not contain a date specifier\n");
  // A number needs exactly one name, and that must be a file: none, `.` and two names are refused
  // below. A symbolic tag has no such limit.
  check_numeric("1.2", {"a"});
  check_numeric("tag", {});
  for (const Arguments& names : {Arguments{}, {"."}, {"a", "b"}}) {
    EXPECT_EQ(capture([&] { check_numeric("1.2", names); }).status, 1);
  }
}

}  // namespace
}  // namespace zeb
