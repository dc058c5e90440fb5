// SPDX-License-Identifier: MIT
// Every array name the tool accepts compiles after every standard header
// of C17, C23 (where the compiler has it) and C++17, with every macro the
// header derives from it: tried on each identifier the system's own
// headers declare or define, and on the names the derived macros would
// take from them, a few compiles in all.
#include <gtest/gtest.h>

#if !defined(_WIN32) && defined(MIVO_C_COMPILER)
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "animation.h"
#include "header.h"
#include "image.h"
#include "run_binary.h"

namespace {

// Every C header of C23 that the library may have; each is included only
// where __has_include finds it.
const char* const kCHeaders[] = {
    "assert.h",    "complex.h",  "ctype.h",   "errno.h",     "fenv.h",   "float.h",
    "inttypes.h",  "iso646.h",   "limits.h",  "locale.h",    "math.h",   "setjmp.h",
    "signal.h",    "stdalign.h", "stdarg.h",  "stdatomic.h", "stdbit.h", "stdbool.h",
    "stdckdint.h", "stddef.h",   "stdint.h",  "stdio.h",     "stdlib.h", "stdnoreturn.h",
    "string.h",    "tgmath.h",   "threads.h", "time.h",      "uchar.h",  "wchar.h",
    "wctype.h"};

// Every C++17 header but the deprecated <strstream>, which warns, and the
// C headers as a C++ program includes them too, less <stdatomic.h>, which
// C++ has only from C++23.
constexpr char kCppHeaders[] =
    "algorithm any array atomic bitset cassert ccomplex cctype cerrno cfenv cfloat "
    "charconv chrono cinttypes ciso646 climits clocale cmath codecvt complex "
    "condition_variable csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint "
    "cstdio cstdlib cstring ctgmath ctime cuchar cwchar cwctype deque exception "
    "execution filesystem forward_list fstream functional future initializer_list "
    "iomanip ios iosfwd iostream istream iterator limits list locale map memory "
    "memory_resource mutex new numeric optional ostream queue random ratio regex "
    "scoped_allocator set shared_mutex sstream stack stdexcept streambuf string "
    "string_view system_error thread tuple type_traits typeindex typeinfo unordered_map "
    "unordered_set utility valarray variant vector";

struct Language {
  const char* name;
  std::string compiler;
  // Options that choose the strict standard; the error limit lifted.
  std::string options;
  bool cpp;
};

bool is_gcc(const std::string& id) { return id == "GNU"; }

std::string no_error_limit(const std::string& id) {
  return is_gcc(id) ? " -fmax-errors=0" : " -ferror-limit=0";
}

std::vector<Language> languages() {
  const std::string c = MIVO_C_COMPILER;
  const std::string cpp = MIVO_CXX_COMPILER;
  const std::string c_limit = no_error_limit(MIVO_C_COMPILER_ID);
  const std::string cpp_limit = no_error_limit(MIVO_CXX_COMPILER_ID);
  return {{"C17", c, "-x c -std=c17 -pedantic-errors -Werror" + c_limit, false},
          {"C23", c, "-x c -std=c2x -pedantic-errors -Werror" + c_limit, false},
          {"C++17", cpp, "-x c++ -std=c++17 -pedantic-errors -Werror" + cpp_limit, true}};
}

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string includes(const Language& language) {
  std::string text;
  const auto add = [&text](const char* header) {
    text += "#if __has_include(<" + std::string(header) + ">)\n#include <" + header + ">\n#endif\n";
  };
  if (language.cpp) {
    std::istringstream names(kCppHeaders);
    for (std::string header; names >> header;) {
      add(header.c_str());
    }
  }
  for (const char* header : kCHeaders) {
    if (!language.cpp || std::string(header) != "stdatomic.h") {
      add(header);
    }
  }
  return text;
}

bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }

// Every identifier in `text`, string and character literals skipped.
void add_identifiers(const std::string& text, std::set<std::string>& names) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') {
        j += text[j] == '\\' ? 2 : 1;
      }
      i = j + 1;
    } else if (is_identifier_start(c)) {
      std::size_t j = i;
      while (j < text.size() && is_identifier_char(text[j])) {
        ++j;
      }
      names.insert(text.substr(i, j - i));
      i = j;
    } else {
      // A number's letters are not names.
      if (c >= '0' && c <= '9') {
        while (i < text.size() && is_identifier_char(text[i])) {
          ++i;
        }
      } else {
        ++i;
      }
    }
  }
}

// What the compiler makes of `source`, preprocessed with `options`; empty
// when it cannot.
std::string preprocessed(const Language& language, const std::string& dir,
                         const std::string& source, const std::string& options) {
  const std::string in = dir + "/in";
  const std::string out = dir + "/out";
  std::ofstream(in) << source;
  if (shell(language.compiler + " " + language.options + " " + options + " " + in + " >" + out +
            " 2>/dev/null") != 0) {
    return "";
  }
  return read_file(out).value_or("");
}

// The suffixes of the macros and tables a header derives from its array's
// name.
const char* const kDerived[] = {"_SIZE",       "_DECODED_SIZE", "_WIDTH",  "_HEIGHT",
                                "_FRAMES",     "_FRAME_BYTES",  "_PIECES", "_PIECE_SIZE",
                                "_HELD_BYTES", "_DELAYS",       "_HELD",   "_FRAME_OFFSETS"};

// The header of an array `name` as the tool writes it for an animation of
// pictures, the one that defines the most macros and tables: a picture's
// with the frames' own.
std::string header_for(const std::string& name) {
  HeaderOptions options;
  options.array = name;
  mivo::image::Options picture;
  options.extra_lines = mivo::image::header_lines(name, 2, 2, picture);
  const std::vector<std::uint8_t> frames = {0x00, 0x00, 0xC0, 0x40};
  const Animation animation = store_frames(frames, 2, 8, false);
  return animation_header(options, animation, {100, 100});
}

// Compiles the headers of `names` after every standard header in one
// program, each header under a file name of its own, so that every error
// names the array it comes from.
void compile_each(const Language& language, const std::string& dir,
                  const std::vector<std::string>& names, const std::set<std::string>& all) {
  std::string program = includes(language);
  for (const std::string& name : names) {
    program += "#line 1 \"" + name + "\"\n" + header_for(name);
  }
  const std::string source = dir + "/names";
  const std::string errors = dir + "/errors";
  std::ofstream(source) << program;
  const int status = shell(language.compiler + " " + language.options + " -fsyntax-only " + source +
                           " 2>" + errors);
  std::istringstream lines(read_file(errors).value_or(""));
  std::set<std::string> failing;
  std::string first_errors;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    if (line.find("error") != std::string::npos && colon != std::string::npos &&
        all.count(line.substr(0, colon)) != 0) {
      failing.insert(line.substr(0, colon));
    }
    if (first_errors.size() < 3000) {
      first_errors += line + "\n";
    }
  }
  std::string list;
  for (const std::string& name : failing) {
    list += " " + name;
  }
  EXPECT_EQ(status, 0) << failing.size() << " accepted names fail:" << list << "\n" << first_errors;
}

TEST(HeaderNames, EveryAcceptedNameCompilesAfterEveryStandardHeader) {
  const std::string dir = make_temp_dir();
  std::vector<Language> usable;
  std::set<std::string> candidates;
  for (const Language& language : languages()) {
    const std::string source = includes(language);
    // The declarations, and the macros, of every header.
    const std::string declarations = preprocessed(language, dir, source, "-E -P");
    const std::string macros = preprocessed(language, dir, source, "-E -dM");
    if (declarations.empty() || macros.empty()) {
      // A compiler without this standard.
      continue;
    }
    usable.push_back(language);
    add_identifiers(declarations, candidates);
    add_identifiers(macros, candidates);
  }
  ASSERT_FALSE(usable.empty()) << "no compiler took the standard headers";
  // The names whose derived macros a header would give a standard name.
  std::set<std::string> stems;
  for (const std::string& name : candidates) {
    for (const char* suffix : kDerived) {
      const std::string s = suffix;
      if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
        stems.insert(name.substr(0, name.size() - s.size()));
      }
    }
  }
  candidates.insert(stems.begin(), stems.end());
  std::vector<std::string> accepted;
  std::set<std::string> seen;
  for (const std::string& name : candidates) {
    // And what a file of that name gets.
    for (const std::string& n : {name, array_name_for(name)}) {
      if (refusal_of(n).empty() && seen.insert(n).second) {
        accepted.push_back(n);
      }
    }
  }
  // Enough of the standard names for the test to mean something.
  ASSERT_GT(candidates.size(), 3000u);
  ASSERT_GT(accepted.size(), 1000u);
  RecordProperty("candidates", int(candidates.size()));
  RecordProperty("accepted", int(accepted.size()));
  // A few programs of many headers each; no two headers of one program
  // define the same name (as A and A_SIZE would: A's size macro is the
  // other's array), which only a firmware that packs both could meet.
  std::vector<std::vector<std::string>> batches;
  std::vector<std::set<std::string>> defined;
  for (const std::string& name : accepted) {
    std::set<std::string> names = {name};
    for (const char* suffix : kDerived) {
      names.insert(name + suffix);
    }
    std::size_t b = 0;
    while (b < batches.size() && std::any_of(names.begin(), names.end(), [&](const std::string& n) {
             return defined[b].count(n) != 0;
           })) {
      ++b;
    }
    if (b == batches.size()) {
      batches.emplace_back();
      defined.emplace_back();
    }
    batches[b].push_back(name);
    defined[b].insert(names.begin(), names.end());
  }
  for (const Language& language : usable) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      SCOPED_TRACE(std::string(language.name) + ", program " + std::to_string(b + 1));
      compile_each(language, dir, batches[b], seen);
    }
  }
}

}  // namespace
#endif
