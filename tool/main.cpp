#include "console.h"
#include "phases.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h depends on it.
#include <shellapi.h>

namespace {

// The C runtime hands main its arguments in the ANSI code page, where a
// character the code page lacks becomes a look-alike or '?': "café.bin"
// would arrive on a Japanese system as "cafe.bin", which names another
// file. So the name as typed must survive that conversion unchanged.
bool name_fits_the_code_page() {
  if (GetACP() == CP_UTF8) {
    return true;
  }
  int count = 0;
  LPWSTR* const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  bool fits = true;
  if (wide != nullptr && count > 1) {
    BOOL lossy = FALSE;
    fits = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[1], -1, nullptr, 0, nullptr,
                               &lossy) > 0 &&
           lossy == FALSE;
  }
  LocalFree(static_cast<void*>(wide));
  return fits;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc > 1 && !name_fits_the_code_page()) {
    say(text::compressing);
    say(text::input_open_failed);
    return 1;
  }
#endif
  return run_tool(argc, argv);
}
