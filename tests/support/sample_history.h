// The fixture for tests of the commands that report on a history or change it.
#pragma once

#include "support/cli.h"

namespace zeb {

/// Starts in a working copy of `proj`, whose only file `f` has fixed dates and authors:
///
///     1.1 ------- 1.2 (R1) ------- 1.3 (R2) --- 1.4
///      |           |
///      1.1.2.1     +-- 1.2.2.1 --- 1.2.2.2      (FIX)
///                  |    |
///                  |    1.2.2.1.2.1
///                  +-- 1.2.4.1
class SampleHistoryTest : public CliTest {
 protected:
  SampleHistoryTest();

  /// The numbers of the revisions that `zeb log` lists for `f`, between blanks.
  std::string listed(const std::string& options = "") const;
};

}  // namespace zeb
