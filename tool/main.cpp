// SPDX-License-Identifier: MIT
#include <vector>

#include "run.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h depends on it.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// The C runtime hands main its arguments in the ANSI code page, where a
// character the code page lacks becomes a look-alike or '?': "café.bin"
// would arrive on a Japanese system as "cafe.bin", which names another
// file. So each argument as typed must survive that conversion unchanged.
void mark_the_mangled(std::vector<Argument>& arguments) {
  if (GetACP() == CP_UTF8) {
    return;
  }
  int count = 0;
  LPWSTR* const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // wide[0] is the program.
    if (i + 1 >= std::size_t(count)) {
      arguments[i].intact = false;
      continue;
    }
    BOOL lossy = FALSE;
    arguments[i].intact = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[i + 1], -1,
                                              nullptr, 0, nullptr, &lossy) > 0 &&
                          lossy == FALSE;
  }
  LocalFree(static_cast<void*>(wide));
}
#else
void mark_the_mangled(std::vector<Argument>& /*arguments*/) {}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<Argument> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back({argv[i], true});
  }
  mark_the_mangled(arguments);
  return run_tool(arguments);
}
