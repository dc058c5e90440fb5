// SPDX-License-Identifier: MIT
// Counts the instructions of each measurement in qemu's execution trace
// and prints them as instructions per byte, then checks the goals.
//
//   qemu-system-arm ... -singlestep -d exec,nochain -D /dev/stdout |
//     mivo_icount_report [--goals] START STOP RUNS
//
// With -singlestep every translated block is one instruction, and with
// nochain every executed block passes through the loop that logs it, so
// the trace has one "Trace" line per executed instruction, its address the
// second field in brackets. START and STOP are the addresses (hex) of
// bench_start and bench_stop; a measurement is every line from one at
// START up to the next one at STOP. RUNS is the firmware's own report, one
// line per measurement in the same order (see main.cpp).
//
// Exit status, after printing every figure: 1 when the calibration is off
// or an output was wrong; with --goals also 1 when a required goal is missed; 0
// otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the markers add to every measurement: the `bx lr` of bench_start,
// the `blx` into the drive function and the `bl` to bench_stop.
constexpr std::uint64_t kMarkerInstructions = 3;

constexpr int kInputs = 4;
// The firmware's names of the inputs, in its order, and the tables' names.
const char* const kInputNames[kInputs] = {"splash.bmp", "text", "random", "zeros"};
const char* const kInputTitles[kInputs] = {"splash.bmp", "8 KB English text", "4 KB random",
                                           "4 KB zeros"};

// A row of a table: which measurement, and its title.
struct Row {
  const char* kind;
  const char* what;
  const char* title;
};

const Row kDecodeRows[] = {
    {"decode", "whole", "mivo, whole buffer as input"},
    {"decode", "bytewise", "mivo `decode_step`, one packed byte per call"},
    {"decode", "mivo_decode", "mivo `mivo_decode`, one call"},
    {"decode", "mivo_decode_buffer",
     "mivo `mivo_decode_buffer`, whole stream, 64-byte output pieces"},
};
const Row kEncodeRows[] = {
    {"encode", "encode_step", "mivo `encode_step`, whole buffer"},
    {"encode", "mivo_encode_step_best", "mivo `mivo_encode_step_best`, whole buffer"},
    {"encode", "mivo_encode", "mivo `mivo_encode`"},
    {"encode", "mivo_encode_best", "mivo `mivo_encode_best`"},
    {"encode", "mivo_encode_buffer", "mivo `mivo_encode_buffer`, whole buffer"},
    {"encode", "mivo_encode_buffer_best", "mivo `mivo_encode_buffer_best`, whole buffer"},
};

// A well-known embedded LZSS library with the same window and lookahead,
// polled into an 8-byte buffer, measured the same way.
const double kPeerDecode[kInputs] = {101.8, 212.7, 225.3, 60.1};
const double kPeerEncode[kInputs] = {192.0, 438.2, 452.0, 71.7};

// A goal: the measurement's instructions per byte must be at most `most`
// (below it, where `below`), on every input. Goals the codec does not reach
// yet are printed but not `required`; today's figures stand beside them as
// ceilings, so that no change makes the decoder slower on the chip.
struct Goal {
  const char* kind;
  const char* what;
  const char* name;
  double most[kInputs];
  bool below;
  bool required;
};

const Goal kGoals[] = {
    {"decode", "whole", "at most 50", {50, 50, 50, 50}, false, false},
    {"decode", "whole", "at most today's", {45.6, 57.3, 54.0, 39.8}, false, true},
    {"decode", "bytewise", "at most 85", {85, 85, 85, 85}, false, false},
    {"decode", "bytewise", "at most today's", {64.3, 98.6, 101.7, 47.9}, false, true},
    {"decode",
     "bytewise",
     "below the peer",
     {kPeerDecode[0], kPeerDecode[1], kPeerDecode[2], kPeerDecode[3]},
     true,
     true},
    {"decode", "mivo_decode", "at most 9 / 12 / 10 / 3", {9, 12, 10, 3}, false, true},
    {"decode", "mivo_decode", "at most today's", {6.6, 10.7, 9.0, 3.0}, false, true},
    {"decode", "mivo_decode_buffer", "at most today's", {37.4, 47.6, 44.9, 17.4}, false, true},
    {"encode",
     "encode_step",
     "at most the peer",
     {kPeerEncode[0], kPeerEncode[1], kPeerEncode[2], kPeerEncode[3]},
     false,
     true},
    // The step as it was before the buffer calls came, with 5 % to spare.
    {"encode", "encode_step", "at most before", {170.9, 342.1, 342.1, 60.5}, false, true},
    // A third of the peer's or better.
    {"encode", "mivo_encode", "at most 60 / 24", {60, 60, 60, 24}, false, true},
    // Ceilings a few percent above today's figures.
    {"encode", "mivo_encode", "at most today's", {37.7, 57.3, 48.3, 12.4}, false, true},
    {"encode", "mivo_encode_best", "at most today's", {32.8, 53.6, 44.8, 12.1}, false, true},
    {"encode", "mivo_encode_buffer", "at most today's", {39.4, 57.5, 49.0, 12.7}, false, true},
    {"encode", "mivo_encode_buffer_best", "at most today's", {34.4, 53.8, 45.6, 12.4}, false, true},
};

struct Run {
  std::string kind;
  std::string what;
  std::string input;
  std::uint64_t bytes = 0;  // the expected count, for a calibration
  bool ok = false;
  std::uint64_t instructions = 0;
};

// The counts between the markers, in order, from the trace on stdin.
std::vector<std::uint64_t> count_trace(std::uint64_t start, std::uint64_t stop) {
  std::vector<std::uint64_t> counts;
  bool counting = false;
  std::uint64_t n = 0;
  std::string line;
  std::vector<char> block(1 << 20);
  std::size_t got = 0;
  auto take = [&](const std::string& l) {
    if (l.compare(0, 6, "Trace ") != 0) {
      return;
    }
    const std::size_t open = l.find('[');
    const std::size_t slash = open == std::string::npos ? open : l.find('/', open);
    if (slash == std::string::npos) {
      return;
    }
    const std::uint64_t pc = std::strtoull(l.c_str() + slash + 1, nullptr, 16);
    if (pc == start) {
      counting = true;
      n = 0;
    } else if (pc == stop && counting) {
      counts.push_back(n);
      counting = false;
    }
    if (counting) {
      ++n;
    }
  };
  while ((got = std::fread(block.data(), 1, block.size(), stdin)) > 0) {
    const char* p = block.data();
    const char* end = p + got;
    while (p < end) {
      const void* nl = std::memchr(p, '\n', std::size_t(end - p));
      const char* stop_at = nl != nullptr ? static_cast<const char*>(nl) : end;
      line.append(p, stop_at);
      if (nl == nullptr) {
        break;
      }
      take(line);
      line.clear();
      p = stop_at + 1;
    }
  }
  if (!line.empty()) {
    take(line);
  }
  return counts;
}

std::vector<Run> read_runs(const char* path) {
  std::vector<Run> runs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Run r;
    std::string verdict;
    if (line.compare(0, 10, "calibrate ") == 0) {
      fields >> r.kind >> r.what >> r.bytes >> verdict;
    } else if (line.compare(0, 7, "decode ") == 0 || line.compare(0, 7, "encode ") == 0) {
      fields >> r.kind >> r.what >> r.input >> r.bytes >> verdict;
    } else {
      continue;
    }
    r.ok = verdict == "ok";
    runs.push_back(r);
  }
  return runs;
}

const Run* find(const std::vector<Run>& runs, const char* kind, const char* what,
                const char* input) {
  for (const Run& r : runs) {
    if (r.kind == kind && r.what == what && r.input == input) {
      return &r;
    }
  }
  return nullptr;
}

double per_byte(const Run& r) { return double(r.instructions) / double(r.bytes); }

void print_table(const char* heading, const std::vector<Run>& runs, const Row* rows,
                 std::size_t n_rows, const double* peer) {
  std::printf("| %s |", heading);
  for (const char* title : kInputTitles) {
    std::printf(" %s |", title);
  }
  std::printf("\n|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < n_rows; ++i) {
    std::printf("| %s |", rows[i].title);
    for (const char* input : kInputNames) {
      const Run* r = find(runs, rows[i].kind, rows[i].what, input);
      if (r == nullptr) {
        std::printf(" - |");
      } else {
        std::printf(" %.1f |", per_byte(*r));
      }
    }
    std::printf("\n");
  }
  std::printf("| the peer |");
  for (int i = 0; i < kInputs; ++i) {
    std::printf(" %.1f |", peer[i]);
  }
  std::printf("\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool enforce = argc > 1 && std::strcmp(argv[1], "--goals") == 0;
  if (argc != (enforce ? 5 : 4)) {
    std::fprintf(stderr, "usage: mivo_icount_report [--goals] START STOP RUNS < trace\n");
    return 2;
  }
  char** arg = argv + (enforce ? 2 : 1);
  const std::uint64_t start = std::strtoull(arg[0], nullptr, 16);
  const std::uint64_t stop = std::strtoull(arg[1], nullptr, 16);
  const std::vector<std::uint64_t> counts = count_trace(start, stop);
  std::vector<Run> runs = read_runs(arg[2]);
  if (runs.empty() || counts.size() != runs.size()) {
    std::printf("icount: %zu measurements in the trace, %zu in the firmware's report\n",
                counts.size(), runs.size());
    return 1;
  }

  bool ok = true;
  std::printf("Calibration: instructions counted, less the %llu of the markers\n",
              static_cast<unsigned long long>(kMarkerInstructions));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    r.instructions = counts[i] >= kMarkerInstructions ? counts[i] - kMarkerInstructions : 0;
    if (r.kind == "calibrate") {
      const bool exact = r.instructions == r.bytes && counts[i] >= kMarkerInstructions;
      std::printf("  %-12s %8llu, expected %8llu  %s\n", r.what.c_str(),
                  static_cast<unsigned long long>(r.instructions),
                  static_cast<unsigned long long>(r.bytes), exact ? "exact" : "WRONG");
      ok = ok && exact;
    } else if (!r.ok) {
      std::printf("  %s %s %s: the output is wrong\n", r.kind.c_str(), r.what.c_str(),
                  r.input.c_str());
      ok = false;
    }
  }
  std::printf("\n");

  print_table("decoding, instructions per output byte", runs, kDecodeRows,
              sizeof kDecodeRows / sizeof kDecodeRows[0], kPeerDecode);
  print_table("encoding, instructions per input byte", runs, kEncodeRows,
              sizeof kEncodeRows / sizeof kEncodeRows[0], kPeerEncode);

  std::printf("Counts:\n");
  for (const Run& r : runs) {
    if (r.kind != "calibrate") {
      std::printf("  %s %-16s %-10s %10llu instructions, %5llu bytes\n", r.kind.c_str(),
                  r.what.c_str(), r.input.c_str(), static_cast<unsigned long long>(r.instructions),
                  static_cast<unsigned long long>(r.bytes));
    }
  }
  std::printf("\nGoals:\n");
  int met = 0;
  int total = 0;
  int failed = 0;
  for (const Goal& g : kGoals) {
    for (int i = 0; i < kInputs; ++i) {
      const Run* r = find(runs, g.kind, g.what, kInputNames[i]);
      const double x = r == nullptr ? 0 : per_byte(*r);
      const bool pass = r != nullptr && (g.below ? x < g.most[i] : x <= g.most[i]);
      ++total;
      met += pass ? 1 : 0;
      failed += !pass && g.required ? 1 : 0;
      std::printf("  %s %-16s %-10s %7.2f, %s (%.1f): %s\n", g.kind, g.what, kInputNames[i], x,
                  g.name, g.most[i],
                  pass         ? "met"
                  : g.required ? "MISSED"
                               : "not reached yet");
    }
  }
  std::printf("icount: %d of %d goals met, %d required ones missed%s\n", met, total, failed,
              ok ? "" : "; the run itself is not right (see above)");
  return ok && (failed == 0 || !enforce) ? 0 : 1;
}
