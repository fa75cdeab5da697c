/*
 * Splits repository roots into their parts, provokes the complaint for each unusable form, and
 * checks the helpers that shorten, tidy and record roots. Some faults make `parse_zebroot` return
 * nothing after a message, while a relative path ends the command with status 1, so the two are
 * captured differently.
 */
#include "repository/root.h"

#include "support/scratch.h"

namespace zeb {
namespace {

using Roots = ScratchTest;

TEST_F(Roots, AreSplitIntoTheirParts) {
  const Root full = *parse_zebroot(":pserver:u1@h1:/usr/repo");
  EXPECT_EQ(std::tie(full.method, full.username, full.hostname, full.directory),
            std::tuple(Method::pserver, "u1", "h1", "/usr/repo"));
  // An empty user name counts as none given.
  EXPECT_EQ(parse_zebroot(":ext:@h1:/repo")->username, std::nullopt);
  // Without a method, a host before the colon selects `server`.
  EXPECT_EQ(parse_zebroot("d:/repo")->method, Method::server);
  // After `:local:` the rest is all path, so neither `@` nor `:` splits it.
  EXPECT_EQ(parse_zebroot(":local:/a@b:c")->directory, "/a@b:c");
}

TEST_F(Roots, ThatCannotBeUsedAreExplained) {
  // Where slashes follow the carriage return, they are stripped first and leave it at the end, so
  // the check has to look at the stripped path.
  for (const auto& [text, complaint] : std::vector<std::pair<std::string, const char*>>{
           {":pserver", "bad ZEBroot: "},
           {":frob:/repo", "unknown method in ZEBroot: "},
           {":pserver:u1@:/repo", "missing hostname in ZEBROOT: "},
           {":pserver:/repo", "didn't specify hostname in ZEBROOT: "},
           {":ext:h1:", "missing directory in ZEBROOT: "},
           {":gserver:h1:/repo", "Your ZEBROOT is set for a GSSAPI access method\n"},
           // `ZEB/Root` would read back as another root.
           {"/repo\r", "ZEBROOT must not hold a line feed or end in a carriage return: "},
           {":ext:h1:/a\nb", "ZEBROOT must not hold a line feed or end in a carriage return: "},
           {"/srv/cr\r//", "ZEBROOT must not hold a line feed or end in a carriage return: "},
           {":ext:h1:/cr\r/", "ZEBROOT must not hold a line feed or end in a carriage return: "},
       }) {
    EXPECT_THAT(capture([&, text = text] { EXPECT_FALSE(parse_zebroot(text)); }).err,
                StartsWith(concat("zeb: ", complaint)));
  }
  EXPECT_EQ(capture([] { parse_zebroot("repo"); }),
            (Outcome{1, "", "zeb: ZEBROOT repo must be an absolute pathname\n"}));
}

TEST_F(Roots, ShortenOnlyThePathsWithinThem) {
  EXPECT_EQ(Short_Repository(repo("proj/sub")), "proj/sub");
  EXPECT_EQ(Short_Repository(repo()), "");
  // The root is a prefix of this text but not a parent directory, so nothing may be cut.
  EXPECT_EQ(Short_Repository(repo() + "2/proj"), repo() + "2/proj");
  EXPECT_EQ(Sanitize_Repository_Name(repo("proj") + "/.//"), repo("proj"));
}

TEST_F(Roots, RecordedInAWorkingDirectoryAreIgnoredIfDamaged) {
  // The slashes and the carriage return are both dropped when the line is read.
  write("ZEB/Root", repo() + "//\r\n");
  EXPECT_EQ(Name_Root("", ""), repo());
  Create_Root("", "host:/elsewhere");
  EXPECT_EQ(Name_Root(".", ""), "host:/elsewhere");

  for (const auto& [line, complaint] : std::vector<std::pair<const char*, const char*>>{
           {"", "cannot read ZEB/Root\n"},
           {"repo\n", "ignoring ZEB/Root because it does not contain an absolute pathname.\n"},
           {"/no/such\n", "ignoring ZEB/Root because it specifies a non-existent repository /no/"},
       }) {
    write("ZEB/Root", line);
    // The empty first argument selects the current directory; `sub` serves for the message.
    EXPECT_THAT(capture([] { EXPECT_FALSE(Name_Root("", "sub")); }).err,
                StartsWith(concat("zeb: in directory sub:\nzeb: ", complaint)));
  }
}

}  // namespace
}  // namespace zeb
