/*
 * Sets six shell jobs loose on one repository directory at the same time and then checks, from a
 * fresh checkout, that their commits, tags and imports are there. The script runs in a single call
 * to run(), prints a line for a job that gives up and waits for the jobs, so the checks after it
 * see a finished state.
 */
#include "support/cli.h"

namespace zeb {
namespace {

/// Six workers, who all rewrite the RCS file of `shared`. Whatever order the locks give them, the
/// only thing that may fail is a commit that has been overtaken.
constexpr std::string_view workers = R"(
committer() {
  zeb -Q checkout -d $1 proj && cd $1 || exit
  for n in 1 2; do
    sed -i "s/^$1 .*/$1 $n/" shared && echo $n >$1$n && zeb -Q add $1$n || exit
    tries=0
    until zeb -Q commit -m "$1 $n"; do
      [ $((tries += 1)) -le 20 ] && zeb -Q update || exit
    done
  done
}
tagger() {
  zeb -Q checkout -d tagger proj && cd tagger || exit
  for n in $(seq 10); do zeb -Q update && zeb -Q tag t$n || exit; done
}
rtagger() {
  for n in $(seq 10); do zeb -Q rtag r$n proj || exit; done
}
importer() {
  mkdir -p $1/sub && cd $1 || exit
  for n in 1 2; do
    printf 'ann 0\n\n\nbob 0\n\n\n%s\n' "$1 $n" >shared && echo $n >sub/$1$n || exit
    touch -d @1100000000 shared sub/* && zeb -Q import -d -m m proj vendor $1$n || exit
  done
}
for work in 'committer ann' 'committer bob' tagger rtagger 'importer ivy' 'importer joe'; do
  ( ($work) >/dev/null || echo "$work failed" ) &
done
wait
)";

using Concurrency = CliTest;

TEST_F(Concurrency, CommitsUpdatesTagsAndImportsInOneDirectoryLoseNothing) {
  import_project({{"shared", "ann 0\n\n\nbob 0\n\n\nvendor\n"}});
  const Outcome outcome = run(std::string(workers));
  // The closing `wait` hides the jobs' exit statuses, so empty output is the sign of success.
  ASSERT_EQ(outcome.out, "") << outcome.err;

  ok("zeb -Q checkout proj");
  cd("proj");
  // The last line is left out, since an import that lands before the first commit changes what the
  // committers build on.
  EXPECT_THAT(read("shared"), StartsWith("ann 2\n\n\nbob 2\n"));
  EXPECT_EQ(ok("zeb log shared | grep -E '^(ann|bob) ' | sort"), "ann 1\nann 2\nbob 1\nbob 2\n");
  EXPECT_EQ(ok("cat ann1 ann2 bob1 bob2 sub/ivy1 sub/ivy2 sub/joe1 sub/joe2 | xargs"),
            "1 2 1 2 1 2 1 2\n");
  EXPECT_EQ(
      ok("for tag in ivy1 ivy2 joe1 joe2; do zeb -Q update -p -r $tag shared | tail -1; done"),
      "ivy 1\nivy 2\njoe 1\njoe 2\n");
  // Ten tags `t1` to `t10` and ten `r1` to `r10` make 20.
  EXPECT_EQ(ok("zeb log -h shared | grep -cE '^.[tr][0-9]+: '"), "20\n");
}

}  // namespace
}  // namespace zeb
