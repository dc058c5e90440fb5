// SPDX-License-Identifier: MIT
#include "header.h"

#include <algorithm>
#include <cstring>

#include "inplace.h"
#include "listing.h"

namespace {

// Keywords of C (up to C23) and C++ (up to C++20) and the alternative
// tokens, each between spaces.
constexpr char kKeywords[] =
    " _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 _Decimal64 "
    "_Generic _Imaginary _Noreturn _Static_assert _Thread_local alignas alignof and "
    "and_eq asm auto bitand bitor bool break case catch char char16_t char32_t char8_t "
    "class co_await co_return co_yield compl concept const const_cast consteval "
    "constexpr constinit continue decltype default delete do double dynamic_cast else "
    "enum explicit export extern false float for friend goto if inline int long mutable "
    "namespace new noexcept not not_eq nullptr operator or or_eq private protected "
    "public register reinterpret_cast requires restrict return short signed sizeof "
    "static static_assert static_cast struct switch template this thread_local throw "
    "true try typedef typeid typename typeof typeof_unqual union unsigned using virtual "
    "void volatile wchar_t while xor xor_eq ";

// Names that the standard C headers (C23) declare or define, and those
// that a C++ compiler's C library adds to them (C++ builds see the POSIX
// and GNU names), beyond the families of reserved_families(); also main
// and the macros that compilers predefine without an underscore.
constexpr char kLibrary[] =
    // <assert.h> <complex.h> <ctype.h> <errno.h> <fenv.h> <float.h> <inttypes.h>
    " assert complex imaginary I CMPLX CMPLXF CMPLXL cabs cacos cacosh carg casin "
    "casinh catan catanh ccos ccosh cexp cimag clog conj cpow cproj creal csin csinh "
    "csqrt ctan ctanh isalnum isalpha isblank iscntrl isdigit isgraph islower isprint "
    "ispunct isspace isupper isxdigit tolower toupper errno fenv_t fexcept_t "
    "feclearexcept fegetexceptflag feraiseexcept fesetexceptflag fetestexcept "
    "fegetround fesetround fegetenv feholdexcept fesetenv feupdateenv DECIMAL_DIG "
    "imaxdiv_t imaxabs imaxdiv strtoimax strtoumax wcstoimax wcstoumax "
    // <limits.h> <locale.h>
    "CHAR_BIT SCHAR_MIN SCHAR_MAX UCHAR_MAX CHAR_MIN CHAR_MAX MB_LEN_MAX SHRT_MIN "
    "SHRT_MAX USHRT_MAX LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX "
    "BOOL_MAX BOOL_WIDTH CHAR_WIDTH SCHAR_WIDTH UCHAR_WIDTH SHRT_WIDTH USHRT_WIDTH "
    "LONG_WIDTH ULONG_WIDTH LLONG_WIDTH ULLONG_WIDTH BITINT_MAXWIDTH PTRDIFF_MIN "
    "PTRDIFF_MAX PTRDIFF_WIDTH SIZE_MAX SIZE_WIDTH WCHAR_MIN WCHAR_MAX WCHAR_WIDTH "
    "WINT_MIN WINT_MAX WINT_WIDTH lconv setlocale localeconv "
    // <math.h>, each function also with the suffixes f and l
    "float_t double_t HUGE_VAL HUGE_VALF HUGE_VALL INFINITY NAN fpclassify isfinite "
    "isinf isnan isnormal signbit isgreater isgreaterequal isless islessequal "
    "islessgreater isunordered iseqsig issignaling iscanonical issubnormal iszero acos "
    "asin atan atan2 cos sin tan acosh asinh atanh cosh sinh tanh exp exp2 expm1 frexp "
    "ilogb ldexp log log10 log1p log2 logb modf scalbn scalbln cbrt fabs hypot pow sqrt "
    "erf erfc lgamma tgamma ceil floor nearbyint rint lrint llrint round lround llround "
    "trunc fmod remainder remquo copysign nan nextafter nexttoward fdim fmax fmin fma "
    "j0 j1 jn y0 y1 yn gamma drem finite significand exp10 pow10 sincos "
    // <setjmp.h> <signal.h> <stdarg.h> <stdatomic.h> <stddef.h> <stdint.h>
    "jmp_buf setjmp longjmp sigjmp_buf sigsetjmp siglongjmp signal raise kill "
    "va_list va_start va_arg va_end va_copy kill_dependency ptrdiff_t size_t "
    "max_align_t NULL offsetof nullptr_t unreachable intmax_t uintmax_t intptr_t "
    "uintptr_t "
    // <stdio.h>
    "FILE fpos_t BUFSIZ EOF FOPEN_MAX FILENAME_MAX L_tmpnam SEEK_CUR SEEK_END SEEK_SET "
    "TMP_MAX stderr stdin stdout remove rename tmpfile tmpnam fclose fflush fopen "
    "freopen setbuf setvbuf fprintf fscanf printf scanf snprintf sprintf sscanf "
    "vfprintf vfscanf vprintf vscanf vsnprintf vsprintf vsscanf fgetc fgets fputc fputs "
    "getc getchar gets putc putchar puts ungetc fread fwrite fgetpos fseek fsetpos "
    "ftell rewind clearerr feof ferror perror fileno fdopen popen pclose getline "
    "getdelim dprintf ctermid cuserid fmemopen open_memstream asprintf vasprintf "
    // <stdlib.h>
    "div_t ldiv_t lldiv_t EXIT_FAILURE EXIT_SUCCESS MB_CUR_MAX RAND_MAX atof atoi atol "
    "atoll strtod strtof strtold strtol strtoll strtoul strtoull rand srand random "
    "srandom drand48 erand48 lrand48 nrand48 mrand48 jrand48 srand48 seed48 lcong48 "
    "aligned_alloc calloc free malloc realloc alloca abort atexit at_quick_exit exit "
    "getenv setenv unsetenv putenv quick_exit system bsearch qsort abs labs llabs div "
    "ldiv lldiv mblen mbtowc wctomb mbstowcs wcstombs free_sized free_aligned_sized "
    "memalignment mkstemp mkdtemp mktemp realpath environ "
    // <string.h> <strings.h>, which C++ builds include with it
    "strdup strndup strtok strerror strlen strsep strsignal index rindex bcmp bcopy "
    "bzero ffs ffsl ffsll "
    // <threads.h> <time.h> <uchar.h> <wchar.h> <wctype.h>
    "ONCE_FLAG_INIT TSS_DTOR_ITERATIONS once_flag call_once clock_t time_t timespec tm "
    "CLOCKS_PER_SEC clock difftime mktime time timespec_get timespec_getres asctime "
    "ctime gmtime localtime strftime timegm tzset tzname timezone daylight mbstate_t "
    "mbrtoc16 c16rtomb mbrtoc32 c32rtomb mbrtoc8 c8rtomb wint_t WEOF fwprintf fwscanf "
    "swprintf swscanf vfwprintf vfwscanf vswprintf vswscanf vwprintf vwscanf wprintf "
    "wscanf fgetwc fgetws fputwc fputws fwide getwc getwchar putwc putwchar ungetwc "
    "btowc wctob mbsinit mbrlen mbrtowc wcrtomb mbsrtowcs wcsrtombs wctrans_t wctype_t "
    "iswalnum iswalpha iswblank iswcntrl iswdigit iswgraph iswlower iswprint iswpunct "
    "iswspace iswupper iswxdigit iswctype wctype towlower towupper towctrans wctrans "
    // <sys/types.h>, which glibc's <stdlib.h> includes for C++
    "ssize_t off_t pid_t mode_t dev_t ino_t uid_t gid_t nlink_t blkcnt_t blksize_t "
    "clockid_t timer_t key_t id_t useconds_t suseconds_t caddr_t daddr_t loff_t fsid_t "
    "fd_mask fd_set register_t u_char u_short u_int u_long ushort uint ulong quad_t "
    "u_quad_t "
    // The program's entry, and macros predefined outside the reserved names
    "main linux unix i386 i486 i586 i686 sun sparc mips vax hppa m68k WIN32 WIN64 WINNT "
    "MSDOS AVR NDEBUG ";

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Families of names that the standard C headers define or reserve for
// their own future use (C17 7.31), and this project's own macros, matched
// by hand: std::regex would bring most of the C++ library's locale code
// into every build that compiles this file, the web page's among them.

// What must follow a family's prefix, if anything.
enum class Next { anything, digit_or_upper, upper_or_underscore, upper, letter, lower };

struct Family {
  const char* prefix;
  Next next;
};

constexpr Family kFamilies[] = {
    {"E", Next::digit_or_upper},  {"SIG", Next::upper_or_underscore},
    {"LC_", Next::upper},         {"FE_", Next::anything},
    {"FLT_", Next::anything},     {"DBL_", Next::anything},
    {"LDBL_", Next::anything},    {"DEC", Next::digit_or_upper},
    {"FP_", Next::anything},      {"MATH_", Next::anything},
    {"M_", Next::digit_or_upper}, {"PRI", Next::letter},
    {"SCN", Next::letter},        {"ATOMIC_", Next::anything},
    {"atomic_", Next::anything},  {"memory_order", Next::anything},
    {"TIME_", Next::anything},    {"cnd_", Next::anything},
    {"mtx_", Next::anything},     {"thrd_", Next::anything},
    {"tss_", Next::anything},     {"str", Next::lower},
    {"mem", Next::lower},         {"wcs", Next::lower},
    {"wmem", Next::lower},        {"MIVO_", Next::anything},
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool follows(Next next, char c) {
  switch (next) {
    case Next::anything:
      return true;
    case Next::digit_or_upper:
      return is_digit(c) || is_upper(c);
    case Next::upper_or_underscore:
      return is_upper(c) || c == '_';
    case Next::upper:
      return is_upper(c);
    case Next::letter:
      return is_upper(c) || is_lower(c);
    case Next::lower:
      return is_lower(c);
  }
  return false;
}

// Takes `word` from the front of `text` at `at`, if it is there.
bool take(const std::string& text, std::size_t& at, const char* word) {
  const std::size_t n = std::strlen(word);
  if (text.compare(at, n, word) != 0) {
    return false;
  }
  at += n;
  return true;
}

// Takes one or more digits.
bool take_digits(const std::string& text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && is_digit(text[at])) {
    ++at;
  }
  return at > from;
}

// u?int(_least|_fast)?[0-9]+_t
bool is_int_type(const std::string& text) {
  std::size_t at = 0;
  take(text, at, "u");
  if (!take(text, at, "int")) {
    return false;
  }
  take(text, at, "_least") || take(text, at, "_fast");
  return take_digits(text, at) && take(text, at, "_t") && at == text.size();
}

// U?INT(_LEAST[0-9]+|_FAST[0-9]+|[0-9]+|MAX|PTR)?_(MAX|MIN|WIDTH|C)
bool is_int_macro(const std::string& text) {
  std::size_t at = 0;
  take(text, at, "U");
  if (!take(text, at, "INT")) {
    return false;
  }
  if (take(text, at, "_LEAST") || take(text, at, "_FAST")) {
    if (!take_digits(text, at)) {
      return false;
    }
  } else if (!take_digits(text, at) && !take(text, at, "MAX")) {
    take(text, at, "PTR");
  }
  const std::size_t end = at;
  for (const char* last : {"_MAX", "_MIN", "_WIDTH", "_C"}) {
    at = end;
    if (take(text, at, last) && at == text.size()) {
      return true;
    }
  }
  return false;
}

bool in_reserved_family(const std::string& text) {
  for (const Family& family : kFamilies) {
    const std::size_t n = std::strlen(family.prefix);
    if (text.compare(0, n, family.prefix) == 0 &&
        (family.next == Next::anything || (text.size() > n && follows(family.next, text[n])))) {
      return true;
    }
  }
  return is_int_type(text) || is_int_macro(text);
}

bool listed(const char* list, const std::string& text) {
  return std::strstr(list, (' ' + text + ' ').c_str()) != nullptr;
}

// A <math.h> function with or without the suffix f or l.
bool is_library_name(const std::string& text) {
  if (listed(kLibrary, text)) {
    return true;
  }
  const char last = text.empty() ? '\0' : text.back();
  return (last == 'f' || last == 'l') && listed(kLibrary, text.substr(0, text.size() - 1));
}

}  // namespace

std::string refusal_of(const std::string& text) {
  if (text.empty() || !is_letter(text[0]) ||
      !std::all_of(text.begin(), text.end(), [](char c) { return is_letter(c) || is_digit(c); })) {
    return "it is no C identifier";
  }
  if (text[0] == '_' || text.find("__") != std::string::npos) {
    return "C and C++ reserve it for the compiler and its library";
  }
  if (listed(kKeywords, text)) {
    return "it is a keyword of C or C++";
  }
  if (is_library_name(text) || in_reserved_family(text)) {
    return "the standard C headers or a compiler define it";
  }
  return "";
}

std::string array_name_for(const std::string& name) {
#ifdef _WIN32
  const std::size_t folder = name.find_last_of("\\/:");
#else
  const std::size_t folder = name.find_last_of('/');
#endif
  const std::string file = folder == std::string::npos ? name : name.substr(folder + 1);
  std::string id;
  for (const char c : file) {
    // Runs of '_' go too: C++ reserves every name with two in a row, and
    // C every one that starts with one at file scope.
    if ((is_letter(c) || is_digit(c)) && c != '_') {
      id += c;
    } else if (!id.empty() && id.back() != '_') {
      id += '_';
    }
  }
  if (!id.empty() && id.back() == '_') {
    id.pop_back();
  }
  // The prefix cures every refusal: none applies to a name that starts so.
  if (id.empty()) {
    id = "asset";
  } else if (!refusal_of(id).empty()) {
    id = "asset_" + id;
  }
  return id;
}

std::string header_start(const HeaderOptions& options, std::uint64_t stream_size) {
  const std::string& array = options.array;
  const std::string size = std::to_string(stream_size);
  const std::string decoded = std::to_string(options.decoded_size);
  const std::string guard = "MIVO_ASSET_" + array + "_H";
  std::string text = "/* " + array + ": " + size + " bytes packed by mivo, " + decoded +
                     " unpacked. */\n#ifndef " + guard + "\n#define " + guard + "\n\n#define " +
                     array + "_SIZE " + size + "u\n#define " + array + "_DECODED_SIZE " + decoded +
                     "u\n#define " + array + "_INPLACE_MARGIN " +
                     std::to_string(options.inplace_margin) + "u\n";
  if (options.pieces.size != 0) {
    text += "#define " + array + "_PIECE_SIZE " + std::to_string(options.pieces.size) +
            "u\n#define " + array + "_PIECES " + std::to_string(options.pieces.offsets.size() - 1) +
            "u\n";
    if (options.pieces.band_rows != 0) {
      text += "#define " + array + "_BAND_ROWS " + std::to_string(options.pieces.band_rows) + "u\n";
    }
  }
  for (const std::string& line : options.extra_lines) {
    text += line + '\n';
  }
  return text +
         "\n/* Defined before this header, it places the array: PROGMEM on AVR. */\n"
         "#ifndef MIVO_ARRAY_ATTRIBUTES\n"
         "#define MIVO_ARRAY_ATTRIBUTES\n"
         "#endif\n\n" +
         (options.pieces.size != 0 ? "#include <stdint.h>\n\n" : "") +
         "static const unsigned char " + array + "[" + (stream_size == 0 ? "1" : size) +
         "] MIVO_ARRAY_ATTRIBUTES = {\n";
}

std::string header_end(const HeaderOptions& options, std::uint64_t stream_size) {
  // After an entry that ended its line, or after none.
  const bool line_ended = stream_size % 16 == 0;
  const std::string last = stream_size == 0 ? "0 /* C has no empty array; not counted */\n"
                           : line_ended     ? ""
                                            : "\n";
  std::string text = last + "};\n";
  if (options.pieces.size != 0) {
    const std::string& array = options.array;
    const char* const type = stream_size < 65536 ? "uint16_t" : "uint32_t";
    text += "\n/* Piece k of " + array + ", its bytes from k * " + array +
            "_PIECE_SIZE on (the last piece\n * may be shorter), is bytes " + array +
            "_OFFSETS[k] to " + array +
            "_OFFSETS[k + 1] of the\n * array: a stream of its own. */\n" + "static const " + type +
            " " + array + "_OFFSETS[" + array + "_PIECES + 1] MIVO_ARRAY_ATTRIBUTES = {\n";
    for (std::size_t k = 0; k < options.pieces.offsets.size(); ++k) {
      text += (k % 8 == 0 ? "" : " ") + std::to_string(options.pieces.offsets[k]) + "u,";
      text += k % 8 == 7 || k + 1 == options.pieces.offsets.size() ? "\n" : "";
    }
    text += "};\n";
  }
  return text + "\n#endif\n";
}

std::string header_text(const HeaderOptions& options, const std::uint8_t* stream,
                        std::size_t size) {
  HeaderOptions with_margin = options;
  with_margin.inplace_margin = inplace_margin(stream, size, options.decoded_size);
  std::string text = header_start(with_margin, size);
  append_entries(text, stream, size, 0);
  return text + header_end(options, size);
}
