// SPDX-License-Identifier: MIT
// Runs the count benchmark's firmware on an ATmega328P in simavr, one
// instruction at a time, and writes the core's cycle count between the
// markers, one measurement a line.
//
//   mivo_icount_avr FIRMWARE.elf START STOP DATA_END RUNS COUNTS
//
// START and STOP are the byte addresses (hex) of bench_start and
// bench_stop, DATA_END the first data address (hex) past the program's
// static data (_end): a stack that reaches below it would have
// overwritten the buffers, and the run fails then. A measurement is the cycles from the moment the
// first instruction of bench_start is about to run to the moment the first one of bench_stop is, as
// probe-avr.S describes. The firmware's text (the characters it writes to GPIOR0) goes to RUNS, and
// a write to GPIOR1 ends the run with the status it writes. Exit status: that status, or 2 when the
// core crashes, the run takes more than its bound, the stack meets the data, or a file fails.
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// GPIOR0 and GPIOR1 of the ATmega328P, as data addresses.
constexpr avr_io_addr_t kText = 0x3e;
constexpr avr_io_addr_t kStatus = 0x4a;
// Far more than the benchmark takes: only catches a firmware that hangs.
constexpr avr_cycle_count_t kBound = 4000000000ull;

struct Board {
  std::string text;
  int status = -1;
};

void on_text(struct avr_t* /*avr*/, avr_io_addr_t /*addr*/, uint8_t v, void* param) {
  static_cast<Board*>(param)->text += char(v);
}

void on_status(struct avr_t* /*avr*/, avr_io_addr_t /*addr*/, uint8_t v, void* param) {
  static_cast<Board*>(param)->status = v;
}

}  // namespace

// simavr keeps the core and the firmware it read until the process ends and
// has no call that frees all of it, so the sanitizer build's leak checker
// is told to pass over simavr's own allocations, and only those.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char* __lsan_default_suppressions() { return "leak:libsimavr\n"; }

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: mivo_icount_avr FIRMWARE.elf START STOP DATA_END RUNS COUNTS\n");
    return 2;
  }
  const auto start = avr_flashaddr_t(std::strtoul(argv[2], nullptr, 16));
  const auto stop = avr_flashaddr_t(std::strtoul(argv[3], nullptr, 16));
  // avr-nm gives data addresses with the 0x800000 of the data space.
  const auto data_end = unsigned(std::strtoul(argv[4], nullptr, 16) & 0xffffu);
  char** const files = argv + 5;
  elf_firmware_t firmware{};
  if (elf_read_firmware(argv[1], &firmware) != 0) {
    std::fprintf(stderr, "mivo_icount_avr: cannot read %s\n", argv[1]);
    return 2;
  }
  avr_t* avr = avr_make_mcu_by_name("atmega328p");
  if (avr == nullptr) {
    std::fprintf(stderr, "mivo_icount_avr: simavr has no atmega328p\n");
    return 2;
  }
  avr_init(avr);
  avr->log = LOG_ERROR;
  avr_load_firmware(avr, &firmware);
  Board board;
  avr_register_io_write(avr, kText, on_text, &board);
  avr_register_io_write(avr, kStatus, on_status, &board);

  std::FILE* counts = std::fopen(files[1], "w");
  if (counts == nullptr) {
    std::fprintf(stderr, "mivo_icount_avr: cannot write %s\n", files[1]);
    return 2;
  }
  bool counting = false;
  avr_cycle_count_t from = 0;
  int state = cpu_Running;
  unsigned lowest = 0xffffu;
  while (board.status < 0 && avr->cycle < kBound) {
    // Before each instruction: the cycles spent so far are those of every
    // instruction before it.
    if (avr->pc == start) {
      counting = true;
      from = avr->cycle;
    } else if (avr->pc == stop && counting) {
      std::fprintf(counts, "%llu\n", static_cast<unsigned long long>(avr->cycle - from));
      counting = false;
    }
    state = avr_run(avr);
    // SP is the next free byte: the stack holds SP + 1 up to the end.
    const unsigned sp = avr->data[R_SPL] | unsigned(avr->data[R_SPH]) << 8;
    lowest = sp < lowest ? sp : lowest;
    if (state == cpu_Done || state == cpu_Crashed) {
      break;
    }
  }
  const bool written = std::fclose(counts) == 0;
  std::FILE* runs = std::fopen(files[0], "w");
  const bool reported =
      runs != nullptr &&
      std::fwrite(board.text.data(), 1, board.text.size(), runs) == board.text.size() &&
      std::fclose(runs) == 0;
  if (!written || !reported) {
    std::fprintf(stderr, "mivo_icount_avr: cannot write the results\n");
    return 2;
  }
  if (lowest + 1 < data_end) {
    std::fprintf(stderr, "mivo_icount_avr: the stack reached 0x%x, into the data below 0x%x\n",
                 lowest + 1, data_end);
    return 2;
  }
  if (board.status < 0) {
    std::fprintf(stderr, "mivo_icount_avr: the firmware %s at pc 0x%x after %llu cycles\n",
                 state == cpu_Crashed ? "crashed" : "did not finish", unsigned(avr->pc),
                 static_cast<unsigned long long>(avr->cycle));
    return 2;
  }
  return board.status;
}
