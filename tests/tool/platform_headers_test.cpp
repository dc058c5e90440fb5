// SPDX-License-Identifier: MIT
// The codec's and the tool's private headers are both named platform.h,
// and a file may need both: each has a guard of its own, so the second
// one included is not skipped. Were the guards the same, this file would
// not compile (MIVO_WORDS and platform::FileId would be unknown, whichever
// came second).
#include "platform.h"
// After the tool's, which the include path finds first.
#include "../../codec/platform.h"

#include <gtest/gtest.h>

TEST(PlatformHeaders, BothPrivateHeadersCanBeIncludedInOneFile) {
  // An identity that is not known equals none, not even itself: a name
  // that names nothing is never taken for a file of this run.
  const platform::FileId unknown;
  EXPECT_FALSE(unknown == unknown);
  EXPECT_TRUE(MIVO_WORDS == 0 || MIVO_WORDS == 1);
}
