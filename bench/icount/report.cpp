// SPDX-License-Identifier: MIT
// Pairs the counts of one core's run with the firmware's report, prints
// them per byte as tables, checks the calibration and the goals, and
// writes the rows the documents show.
//
//   qemu-system-... -singlestep -d exec,nochain -D /dev/stdout |
//     mivo_icount_report [--goals] [--doc ROWS] CORE RUNS --trace START STOP
//   mivo_icount_report [--goals] [--doc ROWS] CORE RUNS --counts COUNTS
//
// With --trace the counts come from qemu's log on stdin: with -singlestep
// every translated block is one instruction, and with nochain every
// executed block passes through the loop that logs it, so the log has one
// "Trace" line per executed instruction, its address the second field in
// brackets; START and STOP are the addresses (hex) of bench_start and
// bench_stop, and a measurement is every line from one at START up to the
// next one at STOP. With --counts they are one number a line, in order, as
// the AVR and ucsim counters write them. RUNS is the firmware's own report,
// one line per measurement in the same order (see bench.c). CORE is one of
// the names in kCores.
//
// --doc writes the core's rows of the documents' tables to ROWS, each line
// "decode|<row>" or "encode|<row>".
//
// Exit status, after printing every figure: 1 when the calibration is off
// or an output was wrong; with --goals also 1 when a required goal is
// missed; 0 otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kInputs = 4;
// The firmware's names of the inputs, in its order.
const char* const kInputNames[kInputs] = {"splash.bmp", "text", "random", "zeros"};

// Each core: its name on the command line and in the tables, what is
// counted, what the markers add to every measurement (see its probe), the
// inputs' titles at its sizes, and the factor from the counter's unit to
// the table's (ucsim counts an 8051's clocks, twelve to a machine cycle).
struct Core {
  const char* name;
  const char* title;
  const char* unit;
  std::uint64_t markers;
  std::uint64_t per_unit;
  const char* inputs[kInputs];
};

const Core kCores[] = {
    {"cortex-m0",
     "Cortex-M0",
     "instructions",
     3,
     1,
     {"splash.bmp", "8 KB text", "4 KB random", "4 KB zeros"}},
    {"cortex-m3",
     "Cortex-M3",
     "instructions",
     3,
     1,
     {"splash.bmp", "8 KB text", "4 KB random", "4 KB zeros"}},
    {"rv32imc",
     "rv32imc",
     "instructions",
     3,
     1,
     {"splash.bmp", "8 KB text", "4 KB random", "4 KB zeros"}},
    {"atmega328p",
     "ATmega328P",
     "cycles",
     11,
     1,
     {"splash.bmp", "768 B text", "512 B random", "1 KB zeros"}},
    {"mcs51",
     "8051",
     "machine cycles",
     6,
     12,
     {"splash.bmp", "768 B text", "512 B random", "1 KB zeros"}},
};

// A row of a table: which measurement, and its title.
struct Row {
  const char* kind;
  const char* what;
  const char* title;
};

const Row kRows[] = {
    {"decode", "mivo_decode", "`mivo_decode`, one call"},
    {"decode", "mivo_decode_P", "`mivo_decode_P`, one call, the stream in flash"},
    {"decode", "whole", "`decode_step`, whole stream"},
    {"decode", "bytewise", "`decode_step`, one packed byte per call"},
    {"decode", "mivo_decode_buffer", "`mivo_decode_buffer`, whole stream, 64-byte output pieces"},
    {"encode", "mivo_encode", "`mivo_encode`"},
    {"encode", "encode_step", "`encode_step`, whole input"},
    {"encode", "mivo_encode_step_best", "`mivo_encode_step_best`, whole input"},
    {"encode", "mivo_encode_best", "`mivo_encode_best`"},
    {"encode", "mivo_encode_buffer", "`mivo_encode_buffer`, whole input"},
    {"encode", "mivo_encode_buffer_best", "`mivo_encode_buffer_best`, whole input"},
};

// A goal: the measurement's count per byte on `core` must be at most
// `most` (below it, where `below`), on every input. Goals the codec does
// not reach yet are printed but not `required`. The ceilings stand a few
// percent above the figures of the code as it is, so that no change makes
// a call slower on any core unseen; the counts are exact, so they do not
// move between runs.
struct Goal {
  const char* core;
  const char* kind;
  const char* what;
  const char* name;
  double most[kInputs];
  bool below;
  bool required;
};

// A well-known embedded LZSS library with the same window and lookahead,
// measured the same way on Cortex-M3.
const double kPeerDecode[kInputs] = {101.8, 212.7, 225.3, 60.1};
const double kPeerEncode[kInputs] = {192.0, 438.2, 452.0, 71.7};

const Goal kGoals[] = {
    // Cortex-M3: the goals and ceilings it had before the other cores came.
    {"cortex-m3", "decode", "whole", "at most 50", {50, 50, 50, 50}, false, false},
    {"cortex-m3", "decode", "whole", "at most today's", {45.6, 57.3, 54.0, 39.8}, false, true},
    {"cortex-m3", "decode", "bytewise", "at most 85", {85, 85, 85, 85}, false, false},
    {"cortex-m3", "decode", "bytewise", "at most today's", {64.3, 98.6, 101.7, 47.9}, false, true},
    {"cortex-m3",
     "decode",
     "bytewise",
     "below the peer",
     {kPeerDecode[0], kPeerDecode[1], kPeerDecode[2], kPeerDecode[3]},
     true,
     true},
    {"cortex-m3", "decode", "mivo_decode", "at most 9 / 12 / 10 / 3", {9, 12, 10, 3}, false, true},
    {"cortex-m3", "decode", "mivo_decode", "at most today's", {6.6, 10.7, 9.0, 3.0}, false, true},
    {"cortex-m3",
     "decode",
     "mivo_decode_buffer",
     "at most today's",
     {37.4, 47.6, 44.9, 17.4},
     false,
     true},
    {"cortex-m3",
     "encode",
     "encode_step",
     "at most the peer",
     {kPeerEncode[0], kPeerEncode[1], kPeerEncode[2], kPeerEncode[3]},
     false,
     true},
    // The step as it was before the buffer calls came, with 5 % to spare.
    {"cortex-m3",
     "encode",
     "encode_step",
     "at most before",
     {170.9, 342.1, 342.1, 60.5},
     false,
     true},
    // A third of the peer's or better.
    {"cortex-m3", "encode", "mivo_encode", "at most 60 / 24", {60, 60, 60, 24}, false, true},
    {"cortex-m3",
     "encode",
     "mivo_encode",
     "at most today's",
     {37.7, 57.3, 48.3, 12.4},
     false,
     true},
    {"cortex-m3",
     "encode",
     "mivo_encode_best",
     "at most today's",
     {32.8, 53.6, 44.8, 12.1},
     false,
     true},
    {"cortex-m3",
     "encode",
     "mivo_encode_buffer",
     "at most today's",
     {39.4, 57.5, 49.0, 12.7},
     false,
     true},
    {"cortex-m3",
     "encode",
     "mivo_encode_buffer_best",
     "at most today's",
     {34.4, 53.8, 45.6, 12.4},
     false,
     true},
    // Every other core: ceilings 3 % above the figures of the code as it
    // is, rounded up.
    {"cortex-m0", "decode", "mivo_decode", "at most today's", {13.1, 22.2, 19.6, 8.3}, false, true},
    {"cortex-m0", "decode", "whole", "at most today's", {60.8, 74.7, 71.2, 53.9}, false, true},
    {"cortex-m0",
     "encode",
     "mivo_encode",
     "at most today's",
     {73.6, 154.0, 147.2, 19.0},
     false,
     true},
    {"cortex-m0",
     "encode",
     "encode_step",
     "at most today's",
     {205.5, 413.8, 404.3, 70.6},
     false,
     true},
    {"rv32imc", "decode", "mivo_decode", "at most today's", {18.2, 27.5, 23.5, 13.6}, false, true},
    {"rv32imc", "decode", "whole", "at most today's", {45.8, 57.5, 53.6, 40.0}, false, true},
    {"rv32imc",
     "encode",
     "mivo_encode",
     "at most today's",
     {47.3, 103.6, 101.8, 11.5},
     false,
     true},
    {"rv32imc",
     "encode",
     "encode_step",
     "at most today's",
     {136.5, 287.7, 294.9, 44.7},
     false,
     true},
    {"atmega328p",
     "decode",
     "mivo_decode",
     "at most today's",
     {31.3, 48.0, 42.2, 21.3},
     false,
     true},
    {"atmega328p",
     "decode",
     "mivo_decode_P",
     "at most today's",
     {29.2, 43.8, 37.7, 20.5},
     false,
     true},
    {"atmega328p", "decode", "whole", "at most today's", {208.1, 274.4, 282.7, 170.3}, false, true},
    {"atmega328p",
     "encode",
     "mivo_encode",
     "at most today's",
     {170.3, 326.6, 343.8, 49.0},
     false,
     true},
    {"atmega328p",
     "encode",
     "encode_step",
     "at most today's",
     {721.6, 1387.4, 1553.0, 252.3},
     false,
     true},
    {"mcs51",
     "decode",
     "mivo_decode",
     "at most today's",
     {179.4, 248.8, 230.5, 136.2},
     false,
     true},
    {"mcs51", "decode", "whole", "at most today's", {565.1, 754.0, 752.2, 455.3}, false, true},
    // Cortex-M0: LZ4's class for the one-shot decoder, half the step's
    // count for the one-shot encoder.
    {"cortex-m0",
     "decode",
     "mivo_decode",
     "at most 18 / 28 / 20 / 12",
     {18, 28, 20, 12},
     false,
     true},
    {"cortex-m0",
     "encode",
     "mivo_encode",
     "at most 120 / 220 / 220 / 18",
     {120, 220, 220, 18},
     false,
     false},
    // ATmega328P: about half of the decoder's cycles, within three times
    // LZ4's.
    {"atmega328p",
     "decode",
     "mivo_decode",
     "at most 50 / 70 / 50 / 35",
     {50, 70, 50, 35},
     false,
     true},
    {"atmega328p",
     "encode",
     "mivo_encode",
     "at most 250 / 500 / 550 / 60",
     {250, 500, 550, 60},
     false,
     true},
};

// On every core and input the one-shot call is at most the step it
// stands for: a firmware that has the whole input never gains by the step.
struct NoSlower {
  const char* kind;
  const char* fast;
  const char* slow;
};
const NoSlower kNoSlower[] = {{"encode", "mivo_encode", "encode_step"}};

// On every input a call takes at most `factor` times another's count:
// reading its stream from flash costs a sketch at most 15 % over the same
// stream copied into RAM.
struct Within {
  const char* kind;
  const char* call;
  const char* base;
  double factor;
};
const Within kWithin[] = {{"decode", "mivo_decode_P", "mivo_decode", 1.15}};

struct Run {
  std::string kind;
  std::string what;
  std::string input;
  std::uint64_t bytes = 0;  // the expected count, for a calibration
  bool ok = false;
  std::uint64_t count = 0;
};

// The counts between the markers, in order, from qemu's trace on stdin.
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

std::vector<std::uint64_t> read_counts(const char* path) {
  std::vector<std::uint64_t> counts;
  std::ifstream in(path);
  std::uint64_t n = 0;
  while (in >> n) {
    counts.push_back(n);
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

double per_byte(const Run& r) { return double(r.count) / double(r.bytes); }

bool measured(const std::vector<Run>& runs, const Row& row) {
  return find(runs, row.kind, row.what, kInputNames[0]) != nullptr;
}

// A figure as the tables show it: one decimal, two below 10.
std::string figure(double x) {
  char text[32];
  std::snprintf(text, sizeof text, x < 10 ? "%.2f" : "%.1f", x);
  return text;
}

std::string row_text(const std::vector<Run>& runs, const Row& row, const std::string& title) {
  std::string text = "| " + title + " |";
  for (const char* input : kInputNames) {
    const Run* r = find(runs, row.kind, row.what, input);
    text += " " + (r == nullptr ? std::string("-") : figure(per_byte(*r))) + " |";
  }
  return text;
}

void print_table(const Core& core, const char* kind, const std::vector<Run>& runs) {
  const bool decoding = std::strcmp(kind, "decode") == 0;
  std::printf("| %s %s, %s per %s byte |", core.title, decoding ? "decoding" : "encoding",
              core.unit, decoding ? "output" : "input");
  for (const char* title : core.inputs) {
    std::printf(" %s |", title);
  }
  std::printf("\n|---|---|---|---|---|\n");
  for (const Row& row : kRows) {
    if (std::strcmp(row.kind, kind) == 0 && measured(runs, row)) {
      std::printf("%s\n", row_text(runs, row, row.title).c_str());
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool enforce = false;
  std::string doc;
  while (!args.empty() && (args[0] == "--goals" || (args[0] == "--doc" && args.size() > 1))) {
    if (args[0] == "--goals") {
      enforce = true;
      args.erase(args.begin());
    } else {
      doc = args[1];
      args.erase(args.begin(), args.begin() + 2);
    }
  }
  const Core* core = nullptr;
  for (const Core& c : kCores) {
    if (!args.empty() && args[0] == c.name) {
      core = &c;
    }
  }
  const bool trace = args.size() == 5 && args[2] == "--trace";
  const bool listed = args.size() == 4 && args[2] == "--counts";
  if (core == nullptr || (!trace && !listed)) {
    std::fprintf(stderr,
                 "usage: mivo_icount_report [--goals] [--doc ROWS] CORE RUNS "
                 "(--trace START STOP < trace | --counts COUNTS)\n");
    return 2;
  }
  const std::vector<std::uint64_t> counts =
      trace ? count_trace(std::strtoull(args[3].c_str(), nullptr, 16),
                          std::strtoull(args[4].c_str(), nullptr, 16))
            : read_counts(args[3].c_str());
  std::vector<Run> runs = read_runs(args[1].c_str());
  if (runs.empty() || counts.size() != runs.size()) {
    std::printf("icount %s: %zu measurements counted, %zu in the firmware's report\n", core->name,
                counts.size(), runs.size());
    return 1;
  }

  bool ok = true;
  std::printf("%s calibration: %s counted, less the %llu of the markers\n", core->title, core->unit,
              static_cast<unsigned long long>(core->markers));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    const bool whole = counts[i] % core->per_unit == 0;
    const std::uint64_t units = counts[i] / core->per_unit;
    r.count = units >= core->markers ? units - core->markers : 0;
    if (r.kind == "calibrate") {
      const bool exact = whole && r.count == r.bytes && units >= core->markers;
      std::printf("  %-12s %8llu, expected %8llu  %s\n", r.what.c_str(),
                  static_cast<unsigned long long>(r.count),
                  static_cast<unsigned long long>(r.bytes), exact ? "exact" : "WRONG");
      ok = ok && exact;
    } else if (!r.ok) {
      std::printf("  %s %s %s: the output is wrong\n", r.kind.c_str(), r.what.c_str(),
                  r.input.c_str());
      ok = false;
    }
  }
  std::printf("\n");
  print_table(*core, "decode", runs);
  print_table(*core, "encode", runs);

  std::printf("%s counts:\n", core->title);
  for (const Run& r : runs) {
    if (r.kind != "calibrate") {
      std::printf("  %s %-18s %-10s %10llu %s, %5llu bytes\n", r.kind.c_str(), r.what.c_str(),
                  r.input.c_str(), static_cast<unsigned long long>(r.count), core->unit,
                  static_cast<unsigned long long>(r.bytes));
    }
  }
  std::printf("\n%s goals:\n", core->title);
  int met = 0;
  int total = 0;
  int failed = 0;
  for (const Goal& g : kGoals) {
    if (std::strcmp(g.core, core->name) != 0) {
      continue;
    }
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
  for (const NoSlower& g : kNoSlower) {
    for (const char* input : kInputNames) {
      const Run* fast = find(runs, g.kind, g.fast, input);
      const Run* slow = find(runs, g.kind, g.slow, input);
      if (fast == nullptr || slow == nullptr) {
        continue;
      }
      const bool pass = per_byte(*fast) <= per_byte(*slow);
      ++total;
      met += pass ? 1 : 0;
      failed += pass ? 0 : 1;
      std::printf("  %s %-16s %-10s %7.2f, at most %s (%.2f): %s\n", g.kind, g.fast, input,
                  per_byte(*fast), g.slow, per_byte(*slow), pass ? "met" : "MISSED");
    }
  }
  for (const Within& g : kWithin) {
    for (const char* input : kInputNames) {
      const Run* call = find(runs, g.kind, g.call, input);
      const Run* base = find(runs, g.kind, g.base, input);
      if (call == nullptr || base == nullptr) {
        continue;
      }
      const bool pass = per_byte(*call) <= g.factor * per_byte(*base);
      ++total;
      met += pass ? 1 : 0;
      failed += pass ? 0 : 1;
      std::printf("  %s %-16s %-10s %7.2f, at most %.2f times %s (%.2f): %s\n", g.kind, g.call,
                  input, per_byte(*call), g.factor, g.base, per_byte(*base),
                  pass ? "met" : "MISSED");
    }
  }
  std::printf("icount %s: %d of %d goals met, %d required ones missed%s\n\n", core->name, met,
              total, failed, ok ? "" : "; the run itself is not right (see above)");

  if (!doc.empty() && ok) {
    std::FILE* rows = std::fopen(doc.c_str(), "w");
    bool written = rows != nullptr;
    for (const Row& row : kRows) {
      if (written && measured(runs, row)) {
        const std::string title = std::string(core->title) + " " + row.title;
        written = std::fprintf(rows, "%s|%s\n", row.kind, row_text(runs, row, title).c_str()) > 0;
      }
    }
    if (rows == nullptr || std::fclose(rows) != 0 || !written) {
      std::printf("icount %s: cannot write %s\n", core->name, doc.c_str());
      return 1;
    }
  }
  return ok && (failed == 0 || !enforce) ? 0 : 1;
}
