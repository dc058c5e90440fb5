// SPDX-License-Identifier: MIT
#include "header.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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
    "j0 j1 jn y0 y1 yn gamma drem finite significand exp10 pow10 sincos roundeven "
    "fmaximum fminimum fmaximum_mag fminimum_mag fmaximum_num fminimum_num "
    "fmaximum_mag_num fminimum_mag_num fmaxmag fminmag fromfp ufromfp fromfpx ufromfpx "
    "llogb nextup nextdown canonicalize getpayload setpayload setpayloadsig totalorder "
    "totalordermag scalb lgamma_r math_errhandling signgam femode_t fegetmode fesetmode "
    "fesetexcept fetestexceptflag feenableexcept fedisableexcept fegetexcept "
    // <setjmp.h> <signal.h> <stdarg.h> <stdatomic.h> <stddef.h> <stdint.h>
    "jmp_buf setjmp longjmp sigjmp_buf sigsetjmp siglongjmp signal raise kill "
    "sig_atomic_t noreturn "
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
    "gmtime_r localtime_r asctime_r ctime_r "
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

// The names beyond the families below that glibc's headers declare or
// define in a C++ program, which sees the POSIX and GNU ones as g++
// defines _GNU_SOURCE: gathered from Debian's glibc and libstdc++ by the
// test that tries every name those headers hold.
constexpr char kSystem[] =
    " AIO_PRIO_DELTA_MAX BC_BASE_MAX BC_DIM_MAX BC_SCALE_MAX BC_STRING_MAX BIG_ENDIAN "
    "BYTE_ORDER CHARCLASS_NAME_MAX COLL_WEIGHTS_MAX CSIGNAL DELAYTIMER_MAX FD_SETSIZE "
    "F_LOCK F_OK F_TEST F_TLOCK F_ULOCK HOST_NAME_MAX IOV_MAX LINE_MAX LITTLE_ENDIAN "
    "LOGIN_NAME_MAX LONG_BIT LONG_LONG_MAX LONG_LONG_MIN L_INCR L_SET L_XTND L_ctermid "
    "L_cuserid MAXFLOAT MAX_CANON MAX_INPUT MINSIGSTKSZ MQ_PRIO_MAX NAME_MAX NFDBITS NGREG "
    "NGROUPS_MAX NL_ARGMAX NL_LANGMAX NL_MSGMAX NL_NMAX NL_SETMAX NL_TEXTMAX NSIG NZERO "
    "PATH_MAX PDP_ENDIAN PIPE_BUF P_tmpdir RE_DUP_MAX RTSIG_MAX R_OK SEEK_DATA SEEK_HOLE "
    "SEM_VALUE_MAX SSIZE_MAX STDERR_FILENO STDIN_FILENO STDOUT_FILENO TIMER_ABSTIME "
    "TTY_NAME_MAX ULONG_LONG_MAX WCONTINUED WEXITED WNOHANG WNOWAIT WORD_BIT WSTOPPED "
    "WUNTRACED W_OK X_OK a64l access acct alarm arc4random arc4random_buf "
    "arc4random_uniform basename bind_textdomain_codeset bindtextdomain blkcnt64_t brk "
    "canonicalize_file_name chdir chown chroot clearenv clearerr_unlocked clock_adjtime "
    "clock_getcpuclockid clock_getres clock_gettime clock_nanosleep clock_settime clone "
    "close close_range closefrom comparison_fn_t confstr cookie_close_function_t "
    "cookie_io_functions_t cookie_read_function_t cookie_seek_function_t "
    "cookie_write_function_t copy_file_range cpu_set_t crypt daemon dcgettext dcngettext "
    "dgettext dngettext dup dup2 dup3 duplocale dysize eaccess ecvt ecvt_r endusershell "
    "error_t euidaccess execl execle execlp execv execve execveat execvp execvpe "
    "explicit_bzero faccessat fchdir fchown fchownat fcloseall fcvt fcvt_r fdatasync "
    "feof_unlocked ferror_unlocked fexecve fflush_unlocked fgetc_unlocked fgetpos64 "
    "fgets_unlocked fgetwc_unlocked fgetws_unlocked fileno_unlocked flockfile fopen64 "
    "fopencookie fork fpathconf fpos64_t fpregset_t fputc_unlocked fputs_unlocked "
    "fputwc_unlocked fputws_unlocked fread_unlocked freelocale freopen64 fsblkcnt64_t "
    "fsblkcnt_t fseeko fseeko64 fsetpos64 fsfilcnt64_t fsfilcnt_t fsync ftello ftello64 "
    "ftruncate ftruncate64 ftrylockfile funlockfile fwrite_unlocked gcvt "
    "get_current_dir_name getc_unlocked getchar_unlocked getcpu getcwd getdate getdate_err "
    "getdate_r getdomainname getdtablesize getegid getentropy geteuid getgid getgroups "
    "gethostid gethostname getloadavg getlogin getlogin_r getopt getpagesize getpass "
    "getpgid getpgrp getpid getppid getpt getresgid getresuid getsid getsubopt gettext "
    "gettid getuid getusershell getw getwc_unlocked getwchar_unlocked getwd grantpt greg_t "
    "gregset_t group_member gsignal initstate initstate_r ino64_t isalnum_l isalpha_l "
    "isascii isatty isblank_l iscntrl_l isctype isdigit_l isgraph_l islower_l isprint_l "
    "ispunct_l isspace_l isupper_l iswalnum_l iswalpha_l iswblank_l iswcntrl_l iswctype_l "
    "iswdigit_l iswgraph_l iswlower_l iswprint_l iswpunct_l iswspace_l iswupper_l "
    "iswxdigit_l isxdigit_l killpg l64a lchown link linkat locale_t lockf lockf64 lseek "
    "lseek64 mbsnrtowcs mcontext_t mkostemp mkostemp64 mkostemps mkostemps64 mkstemp64 "
    "mkstemps mkstemps64 nanosleep newlocale ngettext nice obstack_printf obstack_vprintf "
    "off64_t on_exit open_wmemstream optarg opterr optind optopt pathconf pause pipe pipe2 "
    "posix_memalign posix_openpt pread pread64 profil program_invocation_name "
    "program_invocation_short_name pselect psiginfo psignal ptsname ptsname_r "
    "putc_unlocked putchar_unlocked putw putwc_unlocked putwchar_unlocked pwrite pwrite64 "
    "qecvt qecvt_r qfcvt qfcvt_r qgcvt rawmemchr read readlink readlinkat reallocarray "
    "renameat renameat2 revoke rmdir rpmatch sa_handler sa_sigaction sbrk "
    "sched_get_priority_max sched_get_priority_min sched_getaffinity sched_getcpu "
    "sched_getparam sched_getscheduler sched_rr_get_interval sched_setaffinity "
    "sched_setparam sched_setscheduler sched_yield secure_getenv select setbuffer "
    "setdomainname setegid seteuid setgid sethostid sethostname setlinebuf setlogin setns "
    "setpgid setpgrp setregid setresgid setresuid setreuid setsid setstate setstate_r "
    "setuid setusershell si_addr si_addr_lsb si_arch si_band si_call_addr si_fd si_int "
    "si_lower si_overrun si_pid si_pkey si_ptr si_status si_stime si_syscall si_timerid "
    "si_uid si_upper si_utime si_value sig_t sigabbrev_np sigaction sigaddset sigaltstack "
    "sigandset sigblock sigdelset sigdescr_np sigemptyset sigev_notify_attributes "
    "sigev_notify_function sigevent_t sigfillset siggetmask sighandler_t sighold sigignore "
    "siginfo_t siginterrupt sigisemptyset sigismember sigorset sigpause sigpending "
    "sigprocmask sigqueue sigrelse sigreturn sigset sigset_t sigsetmask sigstack "
    "sigsuspend sigtimedwait sigval_t sigwait sigwaitinfo sleep socklen_t ssignal stack_t "
    "std stpcpy stpncpy swab symlink symlinkat sync syncfs syscall sysconf sysv_signal "
    "tcgetpgrp tcsetpgrp tempnam textdomain tgkill timelocal timer_create timer_delete "
    "timer_getoverrun timer_gettime timer_settime tmpfile64 toascii tolower_l toupper_l "
    "towctrans_l towlower_l towupper_l truncate truncate64 ttyname ttyname_r ttyslot "
    "u_int16_t u_int32_t u_int64_t u_int8_t ualarm ucontext_t unlink unlinkat unlockpt "
    "unshare uselocale usleep valloc vdprintf vfork vhangup wcpcpy wcpncpy wctrans_l "
    "wctype_l wcwidth write ";

// An underscore counts as a letter here, so identifier tests need no case of their own for it;
// array_name_for, which treats '_' as a separator, has to exclude it again. The ranges are plain
// ASCII, so a byte of a UTF-8 sequence is neither letter nor digit, whatever the locale.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Families of names that the standard C headers define or reserve for
// their own future use (C17 7.31), and this project's own macros, matched
// by hand: std::regex would bring most of the C++ library's locale code
// into every build that compiles this file, the web page's among them.

// What must follow a family's prefix, if anything.
enum class Next { anything, digit_or_upper, upper_or_underscore, upper, letter, lower };

// One row of the tables below: a name belongs to the family when it begins with the prefix and the
// character right after it passes the test of `next`.
struct Family {
  const char* prefix;
  // Keeps short prefixes from taking ordinary names: "E" with digit_or_upper covers "EINVAL" and
  // "E2BIG" but leaves "Engine" free.
  Next next;
};

// Order does not matter, as one matching row is enough. "DEC" and "DEC_" are separate rows because
// digit_or_upper does not accept an underscore: "DEC_EVAL" is matched by the second, "DECIMAL" by
// the first.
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
    {"DEC_", Next::anything},
};

// The POSIX and GNU families that glibc's headers bring into every C++
// program, which sees them as g++ defines _GNU_SOURCE: <pthread.h>,
// <sched.h>, <signal.h> and <time.h> through the thread support, and the
// constants of <sys/ucontext.h>, <sys/timex.h> and <unistd.h>; and the
// _FloatN forms of <math.h>'s macros.
constexpr Family kSystemFamilies[] = {
    {"pthread_", Next::anything},     {"PTHREAD_", Next::anything}, {"SCHED_", Next::anything},
    {"CLOCK_", Next::anything},       {"CLONE_", Next::anything},   {"CPU_", Next::anything},
    {"CLOSE_RANGE_", Next::anything}, {"REG_", Next::anything},     {"STA_", Next::anything},
    {"ADJ_", Next::anything},         {"MOD_", Next::anything},     {"SA_", Next::anything},
    {"SI_", Next::anything},          {"SS_", Next::anything},      {"FPE_", Next::anything},
    {"SEGV_", Next::anything},        {"ILL_", Next::anything},     {"BUS_", Next::anything},
    {"TRAP_", Next::anything},        {"CLD_", Next::anything},     {"POLL_", Next::anything},
    {"RENAME_", Next::anything},      {"XATTR_", Next::anything},   {"HUGE_VAL_", Next::anything},
    {"SNAN", Next::anything},
};

// These three compare against ASCII ranges, so the result does not depend on the locale, and a
// char with a negative value is simply outside them; the <cctype> functions would need a cast to
// unsigned char first.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `c` is the character directly after the prefix. The caller must know that there is one, except
// for Next::anything, which does not look at it.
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
  // Reached for no enumerator, since each has its case above; it gives the function a value on
  // every path.
  return false;
}

// Takes `word` from the front of `text` at `at`, if it is there.
bool take(const std::string& text, std::size_t& at, const char* word) {
  // `at` may equal text.size(), where compare() sees an empty rest and any non-empty word fails;
  // beyond it compare() would throw. Since `at` moves only over text that matched, the matchers
  // below keep within that bound.
  const std::size_t n = std::strlen(word);
  if (text.compare(at, n, word) != 0) {
    return false;
  }
  // On failure `at` stays where it was, which lets callers chain alternatives with || from the
  // same position and ignore the result for an optional part.
  at += n;
  return true;
}

// Takes one or more digits.
bool take_digits(const std::string& text, std::size_t& at) {
  // Greedy: it runs to the first character that is no digit. With none at `at` it returns false
  // and leaves the position unchanged, so it can also serve as the first of several alternatives.
  const std::size_t from = at;
  while (at < text.size() && is_digit(text[at])) {
    ++at;
  }
  return at > from;
}

// u?int(_least|_fast)?[0-9]+_t
bool is_int_type(const std::string& text) {
  // The matcher walks one position through the pattern. For "uint_least16_t" it takes "u", "int",
  // "_least", "16" and "_t" and stands at 14, the length, so the name matches.
  std::size_t at = 0;
  // The result is dropped because the "u" is optional; "int8_t" goes on from position 0.
  take(text, at, "u");
  if (!take(text, at, "int")) {
    return false;
  }
  take(text, at, "_least") || take(text, at, "_fast");
  // The digits are required, so "int_t" is refused a match, and the last test requires the whole
  // name to be used up: "int32_type" still has "ype" left after "_t" and does not match.
  return take_digits(text, at) && take(text, at, "_t") && at == text.size();
}

// U?INT(_LEAST[0-9]+|_FAST[0-9]+|[0-9]+|MAX|PTR)?_(MAX|MIN|WIDTH|C)
bool is_int_macro(const std::string& text) {
  std::size_t at = 0;
  take(text, at, "U");
  if (!take(text, at, "INT")) {
    return false;
  }
  // After "_LEAST" or "_FAST" a width must follow, so "INT_LEAST_MAX" fails at once. The other
  // branch tries digits, then "MAX", then "PTR", and goes on even when none is there, as in
  // "INT_MAX".
  if (take(text, at, "_LEAST") || take(text, at, "_FAST")) {
    if (!take_digits(text, at)) {
      return false;
    }
  } else if (!take_digits(text, at) && !take(text, at, "MAX")) {
    take(text, at, "PTR");
  }
  // Where the middle part ended: 3 for "INT_MAX", 6 for "INTMAX_C". Each ending is tried from
  // here.
  const std::size_t end = at;
  for (const char* last : {"_MAX", "_MIN", "_WIDTH", "_C"}) {
    // A suffix that matched without reaching the end has moved `at`, so it is put back for the
    // next one. Without this, "INT_MAX_MIN" would pass, by taking "_MAX" in one round and "_MIN"
    // in the next.
    at = end;
    if (take(text, at, last) && at == text.size()) {
      return true;
    }
  }
  return false;
}

// A family with a condition does not hold its bare prefix: "SIG" alone is free, "SIGINT" and
// "SIG_DFL" are not. With Next::anything the prefix itself belongs too, as "memory_order" must.
bool in_family(const std::string& text, const Family& family) {
  const std::size_t n = std::strlen(family.prefix);
  // A text shorter than the prefix compares unequal, so no length test is needed before it. The
  // size test ahead of text[n] makes sure that there is a character to judge.
  return text.compare(0, n, family.prefix) == 0 &&
         (family.next == Next::anything || (text.size() > n && follows(family.next, text[n])));
}

// Joins the two prefix tables with the two hand-written patterns for integer types and limits,
// which a prefix and one character cannot express.
bool in_reserved_family(const std::string& text) {
  const auto in = [&text](const Family& family) { return in_family(text, family); };
  return std::any_of(std::begin(kFamilies), std::end(kFamilies), in) ||
         std::any_of(std::begin(kSystemFamilies), std::end(kSystemFamilies), in) ||
         is_int_type(text) || is_int_macro(text);
}

// The spaces around the word make this a whole-word search: "get" is not found inside "getc". It
// relies on every word in a list having a space on both sides, the first and last included, and
// across the joined string literals, so keep those spaces when adding a name. `text` must hold no
// space itself, or it could match two neighbours; refusal_of makes sure of that by testing for an
// identifier first.
bool listed(const char* list, const std::string& text) {
  return std::strstr(list, (' ' + text + ' ').c_str()) != nullptr;
}

// The suffixes of a <math.h> function's other types: float and long
// double, and the _FloatN, _FloatNx and _DecimalN types of C23 and glibc.
constexpr const char* kMathSuffixes[] = {"f",    "l",     "f32", "f64", "f128", "f32x",
                                         "f64x", "f128x", "d32", "d64", "d128"};

// The text must be longer than the suffix, not equal to it, so what is left after cutting the
// suffix off has at least one character.
bool ends_with(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

// C23's narrowing operations: the result's type (f, d, fN, fNx, dN), the
// operation, and the argument's type as a math suffix, or none for double.
bool is_narrowing(const std::string& text) {
  // Builds every combination and compares: "f32addf64" is "f32", "add" and "f64", and "faddl" is
  // "f", "add" and "l". Whether a header declares a given combination is not asked, so "daddf"
  // counts too. That is 10 times 6 stems with 12 forms each, 720 comparisons at most.
  for (const char* to : {"f", "d", "f32", "f64", "f128", "f32x", "f64x", "d32", "d64", "d128"}) {
    for (const char* op : {"add", "sub", "mul", "div", "fma", "sqrt"}) {
      const std::string stem = std::string(to) + op;
      if (text == stem) {
        return true;
      }
      for (const char* from : kMathSuffixes) {
        if (text == stem + from) {
          return true;
        }
      }
    }
  }
  return false;
}

// A name of the lists, or a <math.h> function with one of the suffixes.
bool is_library_name(const std::string& text) {
  // Whole names come first. What follows strips endings: "lgammaf_r" is in no list, loses "_r" in
  // the recursion at the end, then its "f" in the loop, and is found as "lgamma". Each recursion
  // shortens the text by two characters, so it ends.
  if (listed(kLibrary, text) || listed(kSystem, text) || is_narrowing(text)) {
    return true;
  }
  // The rest is looked up in all of kLibrary, not just its <math.h> part, so a name such as
  // "mainf" is refused as well; names of kSystem are not tried with these suffixes.
  for (const char* suffix : kMathSuffixes) {
    if (ends_with(text, suffix) &&
        listed(kLibrary, text.substr(0, text.size() - std::strlen(suffix)))) {
      return true;
    }
  }
  // lgammaf_r and its kind.
  return ends_with(text, "_r") && is_library_name(text.substr(0, text.size() - 2));
}

// What the headers append to the array's name for their macros and
// tables: the sizes, the in-place margin, the pieces, a picture's
// dimensions, planes, alpha plane and palette (mivo::image::header_lines),
// a font's tables (mivo::font) and an animation's (animation_header).
constexpr const char* kDerivedSuffixes[] = {
    "_SIZE",         "_DECODED_SIZE", "_INPLACE_MARGIN", "_PIECE_SIZE",     "_PIECES",
    "_OFFSETS",      "_BAND_ROWS",    "_WIDTH",          "_HEIGHT",         "_GLYPHS",
    "_BITMAP_SIZE",  "_GLYPH_BUFFER", "_STREAM_SIZE",    "_Y_ADVANCE",      "_bitmap",
    "_code_points",  "_gfx",          "_glyphs",         "_pieces",         "_PLANE_SIZE",
    "_ALPHA_OFFSET", "_COLORS",       "_palette_rgb565", "_palette_rgb888", "_FRAMES",
    "_FRAME_BYTES",  "_HELD_BYTES",   "_DELAYS",         "_FRAME_OFFSETS",  "_HELD"};

}  // namespace

// The tests go from the form of the name to the tables, and the first that applies gives the
// reason. The order matters: the later lookups count on a non-empty identifier.
std::string refusal_of(const std::string& text) {
  // is_letter accepts '_', so a leading underscore passes here and gets its own reason below; a
  // leading digit fails here.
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
  // Covers the lists, their suffixed forms and the prefix families. The same pair of tests is
  // applied to the derived macros in the loop below, so a new rule for library names belongs
  // inside these two functions to reach both.
  if (is_library_name(text) || in_reserved_family(text)) {
    return "the standard C headers or a compiler define it";
  }
  // The header's macros are the array's name and a suffix: each of them
  // must be as free as the name.
  for (const char* suffix : kDerivedSuffixes) {
    // A free name can still give a taken macro: "SIZE" passes every test above, but with "_WIDTH"
    // it becomes "SIZE_WIDTH", a macro of <stdint.h>. All suffixes are tried whatever kind of
    // asset is being written, so a name's acceptance does not depend on its content.
    const std::string macro = text + suffix;
    if (is_library_name(macro) || in_reserved_family(macro)) {
      return "the header would define " + macro + ", which the standard C headers define";
    }
  }
  // The empty string means accepted; array_name_for tests for it with empty().
  return "";
}

// Cuts the path, replaces what an identifier cannot hold, then asks refusal_of about the result.
// The extension stays part of the name: "art/my--logo.png" gives "my_logo_png". Different files
// can get the same name, as "a-b" and "a_b" do, so a caller that puts several headers into one
// program has to keep them apart.
std::string array_name_for(const std::string& name) {
#ifdef _WIN32
  // The colon is there for drive-relative paths: "C:logo.png" has no slash, and its file name
  // starts after the colon.
  const std::size_t folder = name.find_last_of("\\/:");
#else
  // A backslash is an ordinary character of a file name here and becomes '_' like other
  // punctuation.
  const std::size_t folder = name.find_last_of('/');
#endif
  // Without a separator the whole name is the file name. A path that ends in one leaves an empty
  // string, which turns into "asset" below.
  const std::string file = folder == std::string::npos ? name : name.substr(folder + 1);
  std::string id;
  for (const char c : file) {
    // Runs of '_' go too: C++ reserves every name with two in a row, and
    // C every one that starts with one at file scope.
    if ((is_letter(c) || is_digit(c)) && c != '_') {
      id += c;
    } else if (!id.empty() && id.back() != '_') {
      // The two conditions keep `id` from starting with '_' and from ever holding two in a row, so
      // at most one has to be removed at the end.
      id += '_';
    }
  }
  if (!id.empty() && id.back() == '_') {
    id.pop_back();
  }
  // The prefix cures every refusal: none applies to a name that starts so.
  if (id.empty()) {
    // Has a branch of its own because refusal_of refuses an empty name too, and the prefix alone
    // would leave "asset_" with its trailing underscore.
    id = "asset";
  } else if (!refusal_of(id).empty()) {
    // "2x.png" has become "2x_png", which starts with a digit, and is now "asset_2x_png"; a file
    // called "int" gives "asset_int".
    id = "asset_" + id;
  }
  return id;
}

// Writes everything up to and including the array's opening brace; the entries and then header_end
// must follow, with the same options and stream size. starts_as_header searches for the fixed
// words of the first comment and rebuilds that line and the guard through this function, so a
// change of the wording has to be made in both.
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
  // A piece size of 0 marks a stream that is not in pieces, and then the offsets and band rows are
  // ignored. Otherwise `offsets` must not be empty, since its size less one is written as the
  // number of pieces: offsets 0, 100, 180 and 250 describe 3 pieces.
  if (options.pieces.size != 0) {
    text += "#define " + array + "_PIECE_SIZE " + std::to_string(options.pieces.size) +
            "u\n#define " + array + "_PIECES " + std::to_string(options.pieces.offsets.size() - 1) +
            "u\n";
    if (options.pieces.band_rows != 0) {
      text += "#define " + array + "_BAND_ROWS " + std::to_string(options.pieces.band_rows) + "u\n";
    }
  }
  // These come before the include of <stdint.h> and before the array, so they can use the size
  // macros above but cannot rely on the fixed-width types.
  for (const std::string& line : options.extra_lines) {
    text += line + '\n';
  }
  // <stdint.h> is included just for the offsets array that header_end adds, so a header without
  // pieces needs no include at all. The array's length is written as 1 for an empty stream, to
  // agree with the single 0 that header_end puts in.
  return text +
         "\n/* Defined before this header, it places the array: PROGMEM on AVR. */\n"
         "#ifndef MIVO_ARRAY_ATTRIBUTES\n"
         "#define MIVO_ARRAY_ATTRIBUTES\n"
         "#endif\n\n" +
         (options.pieces.size != 0 ? "#include <stdint.h>\n\n" : "") +
         "static const unsigned char " + array + "[" + (stream_size == 0 ? "1" : size) +
         "] MIVO_ARRAY_ATTRIBUTES = {\n";
}

// Reads the array's name and the two sizes out of the comment, writes the header that they would
// give, and compares its first two lines with the text. The parsing can therefore be loose, as the
// comparison settles every detail.
bool starts_as_header(const std::string& start) {
  std::string text;
  for (std::size_t i = 0; i < start.size(); ++i) {
    // Drops a '\r' that stands directly before '\n', so both line ends compare alike. Any other
    // '\r' stays, also one that is the last byte of `start`, and makes the comparison fail if it
    // lies in the first two lines.
    if (start.compare(i, 2, "\r\n") != 0) {
      text += start[i];
    }
  }
  // "/* ARRAY: SIZE bytes packed by mivo, DECODED unpacked. */"
  const std::size_t colon = text.find(": ");
  const std::size_t packed = text.find(" bytes packed by mivo, ");
  if (text.compare(0, 3, "/* ") != 0 || colon == std::string::npos || packed == std::string::npos ||
      colon > packed) {
    return false;
  }
  // Parses text[from, to) as a decimal number. If `to` is npos, or lies before `from`, the length
  // becomes huge and substr stops at the end of the text, so the digits test judges the rest
  // instead of reading out of range.
  const auto number = [&text](std::size_t from, std::size_t to, std::uint64_t& value) {
    const std::string digits = text.substr(from, to - from);
    // Nineteen digits at most reach 9999999999999999999, which is below 2^64, so stoull cannot
    // throw for range; the other two tests rule out its exception for text that is no number.
    if (digits.empty() || digits.size() > 19 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    value = std::stoull(digits);
    return true;
  };
  const std::size_t decoded_at = packed + std::strlen(" bytes packed by mivo, ");
  // The array's name and decoded size are all that the two compared lines need besides the stream
  // size. Pieces, margin and extra lines affect the text after the guard, so their defaults do no
  // harm.
  HeaderOptions options;
  options.array = text.substr(3, colon - 3);
  std::uint64_t size = 0;
  if (!number(colon + 2, packed, size) ||
      !number(decoded_at, text.find(' ', decoded_at), options.decoded_size)) {
    return false;
  }
  const std::string expected = header_start(options, size);
  // The comment line and "#ifndef MIVO_ASSET_ARRAY_H" with its line end.
  const std::size_t guard_end = expected.find('\n', expected.find('\n') + 1) + 1;
  // A start that is cut off before the end of the guard's first line is shorter than the expected
  // part and does not match, so the caller must read at least that far. A size with leading zeros
  // fails here too: "007" is parsed as 7 and written back as "7".
  return text.compare(0, guard_end, expected, 0, guard_end) == 0;
}

// Continues the text where the entries stop. It has to know how they left the last line, which it
// works out from the stream size: 16 entries fill a line, so 32 bytes end on a finished line and
// 20 leave one open with 4.
std::string header_end(const HeaderOptions& options, std::uint64_t stream_size) {
  // After an entry that ended its line, or after none.
  const bool line_ended = stream_size % 16 == 0;
  // Zero is tested first because 0 % 16 is 0 as well, and the empty stream would otherwise count
  // as one whose line has ended and get no entry.
  const std::string last = stream_size == 0 ? "0 /* C has no empty array; not counted */\n"
                           : line_ended     ? ""
                                            : "\n";
  std::string text = last + "};\n";
  if (options.pieces.size != 0) {
    const std::string& array = options.array;
    // The last offset is the stream's size itself, so that size, not just the start of the last
    // piece, must fit the type: 65535 still goes into uint16_t, 65536 does not.
    const char* const type = stream_size < 65536 ? "uint16_t" : "uint32_t";
    text += "\n/* Piece k of " + array + ", its bytes from k * " + array +
            "_PIECE_SIZE on (the last piece\n * may be shorter), is bytes " + array +
            "_OFFSETS[k] to " + array +
            "_OFFSETS[k + 1] of the\n * array: a stream of its own. */\n" + "static const " + type +
            " " + array + "_OFFSETS[" + array + "_PIECES + 1] MIVO_ARRAY_ATTRIBUTES = {\n";
    // Writes eight offsets to a line. The space goes before each entry but the first of a line,
    // and the line ends after the eighth or after the last, so eight offsets give one line end,
    // not two, and nine give a second line with one entry.
    for (std::size_t k = 0; k < options.pieces.offsets.size(); ++k) {
      text += (k % 8 == 0 ? "" : " ") + std::to_string(options.pieces.offsets[k]) + "u,";
      text += k % 8 == 7 || k + 1 == options.pieces.offsets.size() ? "\n" : "";
    }
    text += "};\n";
  }
  // Closes the guard that header_start opened, with or without the offsets array.
  return text + "\n#endif\n";
}

// Joins the three parts in their order. The margin depends on the stream's codes, so it has to be
// known before the first part is written, and the whole stream is walked for it.
std::string header_text(const HeaderOptions& options, const std::uint8_t* stream,
                        std::size_t size) {
  // A copy, as the options are const here; a margin that the caller has set is replaced in it by
  // the one found from the stream.
  HeaderOptions with_margin = options;
  with_margin.inplace_margin = inplace_margin(stream, size, options.decoded_size);
  std::string text = header_start(with_margin, size);
  append_entries(text, stream, size, 0);
  // header_end does not read the margin, so the caller's options serve as well as the copy.
  return text + header_end(options, size);
}
