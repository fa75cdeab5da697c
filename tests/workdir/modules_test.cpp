/*
 * Checks how module names expand into repository directories and files, which definitions are
 * refused, and how the modules file is listed. The constructor fills a scratch repository; expand
 * then replaces the modules file, runs do_module and turns each part it reports into a line of
 * text. The tests compare that text, the messages and the status, while the listing tests call
 * cat_module directly.
 */
#include "workdir/modules.h"

#include "base/output.h"
#include "support/scratch.h"

namespace zeb {
namespace {

class ModuleNames : public ScratchTest {
 protected:
  ModuleNames() {
    for (const char* file : {"top", "p/f", "p/a b#&", "p/Attic/gone", "p/sub/g", "q/h"}) {
      write(repo(concat(file, ",v")), "");
    }
  }

  /// Prints each part as "repository [files] in module directory", and ends with the error count.
  Outcome expand(const std::string& name, std::string_view modules) const {
    write(repo("ZEBROOT/modules"), modules);
    const auto show = [](const ModulePart& part) {
      zeb_output(part.repository);
      for (const std::string& file : part.files) zeb_output(" [" + file + "]");
      if (part.module_dir) zeb_output(" in " + *part.module_dir);
      zeb_output(part.local ? " local\n" : "\n");
      return 0;
    };
    int errors = 0;
    Outcome outcome = capture([&] {
      errors = Modules::open_module().do_module(name, {.type = ModuleType::checkout, .proc = show});
    });
    // Adding the count lets one field show both kinds of failure: a call that ends before
    // do_module returns leaves `errors` at 0 and shows through its own status.
    outcome.status += errors;
    return outcome;
  }
};

TEST_F(ModuleNames, StandForDirectoriesAndFiles) {
  const char* modules =
      "m p # comment\n"
      "some -d out -s ok p f g\n"
      "both -a m q/h\n"
      "nest q &m & some\n"
      "flat -l q &m\n"
      "q p/sub\n";
  // The whole name is sought among the modules first, so `q` gives p/sub although a directory q
  // exists, whereas `q/h` is found as a repository path. `m/sub` matches no path, so its first
  // component is tried as a module. In `nest`, the lone `&` joins with the next word, and `flat`
  // passes over `&m` because of `-l`.
  const std::pair<const char*, const char*> cases[] = {
      {"p/sub/", "$ZEBROOT/p/sub\n"},
      {"/./p//sub/.", "$ZEBROOT/p/sub\n"},
      {"top", "$ZEBROOT [top]\n"},
      {"p/gone", "$ZEBROOT/p [gone]\n"},
      {"p/a b#&", "$ZEBROOT/p [a b#&]\n"},
      {"q", "$ZEBROOT/p/sub in q\n"},
      {"m/sub", "$ZEBROOT/p/sub in m\n"},
      {"m/sub/g", "$ZEBROOT/p/sub [g] in m\n"},
      {"both", "$ZEBROOT/p in m\n$ZEBROOT/q [h]\n"},
      {"nest", "$ZEBROOT/q in nest\n$ZEBROOT/p in m\n$ZEBROOT/p [f] [g] in out\n"},
      {"nest/h", "$ZEBROOT/q [h] in nest\n"},
      {"flat", "$ZEBROOT/q in flat local\n"},
  };
  for (const auto& [name, parts] : cases) {
    EXPECT_EQ(expand(name, modules), (Outcome{0, parts, ""})) << name;
  }
}

TEST_F(ModuleNames, ThatAreFaultyOrLeadAstrayAreRefused) {
  constexpr const char* astray = "leads out of its directory";
  // Each row holds the name, the modules file and part of the message. In `m -l # p` the comment
  // swallows the directory. The last row shows that a name leading outside is refused even when
  // the file defines it.
  const std::array<const char*, 3> cases[] = {
      {"none", "", "cannot find module `none' - ignored"},
      {"", "", "cannot find module `' - ignored"},
      {"m", "m -x p", "modules file has invalid option for key m value -x p"},
      {"m", "m -l # p", "modules file missing directory for module m"},
      {"m", "m -a -l p", "-a cannot be specified in the modules file along with other options"},
      {"m/f", "m p f", "module `m/f' is a request for a file in a module which is not a directory"},
      {"m", "m -a n\nn -a m", "module `m' in modules file contains infinite loop"},
      {"m", "m &n\nn &m", "module `m' in modules file contains infinite loop"},
      {"../home", "", astray},
      {"m/../../x", "m p", astray},
      {"m", "m p/../..", astray},
      {"m", "m p ../../f", astray},
      {"m", "m p /etc/passwd", astray},
      {"m", "m -d ../out p", astray},
      {"../m", "../m &p", astray},
  };
  for (const auto& [name, modules, message] : cases) {
    const Outcome outcome = expand(name, modules);
    EXPECT_EQ(outcome.status, 1) << modules;
    EXPECT_EQ(outcome.out, "") << modules;
    EXPECT_THAT(outcome.err, HasSubstr(message));
  }
}

TEST_F(ModuleNames, AFaultyWordLeavesTheOthersToBeExpanded) {
  // The loop is reported but adds nothing to the status, since other words remain to be expanded.
  // Repeated words are not merged, so `p` appears twice.
  EXPECT_EQ(expand("m", "m -a m p p"),
            (Outcome{0, "$ZEBROOT/p\n$ZEBROOT/p\n",
                     "zeb: module `m' in modules file contains infinite loop\n"}));
  EXPECT_EQ(expand("m", "m & &p"),
            (Outcome{0, "$ZEBROOT/p\n", "zeb: Mal-formed & option for module m - ignored\n"}));
}

TEST_F(ModuleNames, AreListedSortedAndWrapped) {
  const std::string word(30, 'w');
  write(repo("ZEBROOT/modules"), concat("b  -s beta\t-l p f # ", word, " ", word, " and the rest\n",
                                        "a -a b\nc -o ", word, " -e ", word, " ", word, "\n"));
  const std::string indent(12, ' ');
  // A line of 80 columns is already too long: 12 for the indent, 3 for ` # `, 61 for the two words
  // and 4 for ` and` make 80, so `and` wraps. An option moves together with its value, and a
  // wrapped comment repeats its `#`.
  EXPECT_EQ(capture([] { cat_module(ModuleListing::plain); }).out,
            concat("a            -a b\nb            -s beta -l p f\n",  //
                   indent, " # ", word, " ", word, "\n", indent, " # and the rest\n",
                   "c            -o ", word, "\n", indent, " -e ", word, " ", word, "\n"));
  // The status is the first sort key and compares by bytes: `c` has none, is shown as NONE, and so
  // precedes `beta`.
  EXPECT_THAT(
      capture([] { cat_module(ModuleListing::with_status); }).out,
      StartsWith(concat("c            NONE        ", word, "\nb            beta        p f\n",
                        indent, indent, " # ", word, "\n")));
}

}  // namespace
}  // namespace zeb
