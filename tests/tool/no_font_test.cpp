// SPDX-License-Identifier: MIT
// A tool built without FreeType: --font is refused with the reason, and
// nothing is written. A build with FreeType has no such test
// (tool_font_test runs the stage there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_output.h"
#include "run_binary.h"

namespace {

#if !MIVO_FONTS
TEST(ToolWithoutFreeType, FontIsRefusedSayingWhatTheBuildLacks) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/f.ttf", "x");
  const RunResult r = run_binary(MIVO_BINARY, dir, {"--font=9pt", "f.ttf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, printed(refused("mivo: this mivo was built without FreeType "
                                   "(libfreetype-dev), so it takes no --font\n")));
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"f.ttf"}));
}
#endif

}  // namespace
