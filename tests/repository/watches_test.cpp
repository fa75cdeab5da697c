/*
 * Changes watch lists and sends notifications, then compares the stored attributes and the text
 * that the notify command received. Lists are written with `ME` for the caller, which `set` and
 * `get` translate both ways, so the expected values do not depend on who runs the tests.
 */
#include "repository/watches.h"

#include "platform/users.h"
#include "support/scratch.h"

namespace zeb {
namespace {

class WatchesTest : public ScratchTest {
 protected:
  /// In both, `ME` stands for the caller.
  void set(const char* name, std::string_view list) {
    attributes.fileattr_set("f", name, replace_all(list, "ME", getcaller()));
  }
  std::string get(const char* name) {
    return replace_all(attributes.fileattr_get("f", name).value_or("none"), getcaller(), "ME");
  }

  FileAttributes attributes{repo("proj")};
};

TEST_F(WatchesTest, OnlyTheCallersOwnActionsChange) {
  // `ME2` starts with the caller's name and must not be taken for it. Actions already held are not
  // repeated, unknown ones such as `odd` and entries without `>` survive, and an entry left
  // without actions disappears.
  const struct {
    const char* before;
    watch_change change;
    const char* after;
  } cases[] = {
      {"ME>tedit,x>edit", {.add = {.commit = true}}, "ME>tedit+commit,x>edit"},
      {"ME2>edit", {.add = {true, true, true}}, "ME2>edit,ME>edit+unedit+commit"},
      {"ME>commit",
       {.add = {.unedit = true, .commit = true}, .add_temporary = {.edit = true}},
       "ME>commit+unedit+tedit"},
      {"ME>edit+odd+commit+tedit", {.remove = {.edit = true}}, "ME>odd+commit+tedit"},
      {"ME>tedit+edit+tcommit", {.remove_temporary = true}, "ME>edit"},
      {"damaged,ME>edit", {.add = {.commit = true}}, "damaged,ME>edit+commit"},
      {"ME>edit", {.remove = {.edit = true}}, "none"},
  };
  for (const auto& [before, change, after] : cases) {
    set("_watchers", before);
    watch_modify_watchers(attributes, "f", change);
    EXPECT_EQ(get("_watchers"), after);
  }
}

TEST_F(WatchesTest, EachOtherWatcherIsToldOnceAtTheirAddress) {
  write(repo("ZEBROOT/notify"), "ALL (ec%ho to %s 100%; cat) >>mail\n");
  // `anna` must not answer for `ann`, and the address holds shell characters that have to reach
  // the command as plain text.
  write(repo("ZEBROOT/users"), "anna:wrong\nann:ann@example.org; touch 'hacked':note\r\n");
  set("_watchers", "ME>edit,ann>tedit+edit,bob>commit,cy>tedit,damaged,dee>edit");
  // `ann` has both forms of the action but gets one message; `bob` waits for commits, and `dee`
  // stands behind the damaged entry and is not told. The caller already watches `edit`, so only
  // `tunedit` is added.
  notify_do(attributes, repo("proj"), {.type = 'E', .file = "f", .where = "w", .watches = "UE"});

  const std::string by = " watch on $ZEBROOT/proj\nBy " + getcaller() + "\n";
  EXPECT_EQ(anonymous(read("mail")),
            concat("to ann@example.org; touch 'hacked' 100%\nproj f\n---\nTriggered edit", by,
                   "to cy 100%\nproj f\n---\nTriggered temporary edit", by));
  EXPECT_EQ(get("_editors"), "ME>w");
  EXPECT_THAT(get("_watchers"), StartsWith("ME>edit+tunedit,ann>"));

  // The commit ends the edit: the caller leaves `_editors` and loses the temporary watch.
  notify_do(attributes, repo("proj"), {.type = 'C', .file = "f"});
  EXPECT_THAT(read("mail"), HasSubstr("to bob 100%\nproj f\n---\nTriggered commit"));
  EXPECT_EQ(get("_editors"), "none");
  EXPECT_THAT(get("_watchers"), StartsWith("ME>edit,ann>"));
}

TEST_F(WatchesTest, AnEditorsDirectoryCannotForgeEntriesOrAttributes) {
  // Comma, semicolon and line feed would each start something new in the file and become `?`; the
  // plus signs in the directory stay part of the third field.
  editor_set(attributes, "f", "ann", "today+host+/c++/a,eve>b;_watched=\nFg");
  EXPECT_FALSE(is_watched(attributes, "f"));
  const auto editors = editors_of(attributes, "f");
  ASSERT_EQ(editors.size(), 1);
  EXPECT_THAT(editors.front().details, ElementsAre("today", "host", "/c++/a?eve>b?_watched=?Fg"));
}

}  // namespace
}  // namespace zeb
