// SPDX-License-Identifier: MIT
#include "header.h"

#include <algorithm>
#include <cstring>

namespace {

// Keywords of C (up to C23) and C++ (up to C++20), the alternative tokens,
// and the names of objects and macros of the standard headers that a
// program including this one might also include, each between spaces.
constexpr char kTaken[] =
    " _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 _Decimal64 "
    "_Generic _Imaginary _Noreturn _Static_assert _Thread_local alignas alignof and "
    "and_eq asm assert auto bitand bitor bool break case catch char char16_t char32_t "
    "char8_t class co_await co_return co_yield compl complex concept const const_cast "
    "consteval constexpr constinit continue decltype default delete do double "
    "dynamic_cast else enum errno explicit export extern false float for friend goto I "
    "if imaginary inline int long main mutable namespace new noexcept noreturn not "
    "not_eq nullptr offsetof operator or or_eq private protected public register "
    "reinterpret_cast requires restrict return short signed sizeof static static_assert "
    "static_cast stderr stdin stdout struct switch template this thread_local throw true "
    "try typedef typeid typename typeof typeof_unqual union unsigned using virtual void "
    "volatile wchar_t while xor xor_eq EOF NULL ";

bool is_taken(const std::string& text) {
  return std::strstr(kTaken, (' ' + text + ' ').c_str()) != nullptr;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string array_name_for(const std::string& name) {
#ifdef _WIN32
  const std::size_t folder = name.find_last_of("\\/:");
#else
  const std::size_t folder = name.find_last_of('/');
#endif
  const std::string file = folder == std::string::npos ? name : name.substr(folder + 1);
  std::string id;
  for (const char c : file) {
    const bool kept = is_letter(c) || is_digit(c);
    // Runs of '_' go too: C++ reserves every name with two in a row, and
    // C every one that starts with one at file scope.
    if (kept && c != '_') {
      id += c;
    } else if (!id.empty() && id.back() != '_') {
      id += '_';
    }
  }
  if (!id.empty() && id.back() == '_') {
    id.pop_back();
  }
  if (id.empty() || is_digit(id[0]) || is_taken(id)) {
    id = id.empty() ? "asset" : "asset_" + id;
  }
  return id;
}

bool is_array_name(const std::string& text) {
  return !text.empty() && is_letter(text[0]) && std::all_of(text.begin(), text.end(), [](char c) {
    return is_letter(c) || is_digit(c);
  }) && !is_taken(text);
}

std::string header_start(const std::string& array, std::uint64_t stream_size,
                         std::uint64_t decoded_size) {
  const std::string size = std::to_string(stream_size);
  const std::string guard = "MIVO_ASSET_" + array + "_H";
  return "/* " + array + ": " + size + " bytes packed by mivo, " + std::to_string(decoded_size) +
         " unpacked. */\n"
         "#ifndef " +
         guard + "\n#define " + guard +
         "\n\n"
         "#define " +
         array + "_SIZE " + size + "u\n#define " + array + "_DECODED_SIZE " +
         std::to_string(decoded_size) +
         "u\n\n"
         "/* Defined before this header, it places the array: PROGMEM on AVR. */\n"
         "#ifndef MIVO_ARRAY_ATTRIBUTES\n"
         "#define MIVO_ARRAY_ATTRIBUTES\n"
         "#endif\n\n"
         "static const unsigned char " +
         array + "[" + (stream_size == 0 ? "1" : size) + "] MIVO_ARRAY_ATTRIBUTES = {\n";
}

std::string header_end(std::uint64_t stream_size) {
  // After an entry that ended its line, or after none.
  const bool line_ended = stream_size % 16 == 0;
  const std::string last = stream_size == 0 ? "0 /* C has no empty array; not counted */\n"
                           : line_ended     ? ""
                                            : "\n";
  return last + "};\n\n#endif\n";
}
