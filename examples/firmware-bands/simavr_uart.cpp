// SPDX-License-Identifier: MIT
// Runs an ATmega328P firmware in simavr and writes every byte it sends on
// its UART to a file, as a host on the other end of the wire would get
// them. The firmware ends the run by writing its status to GPIOR1, once its
// last byte has left the UART.
//
//   mivo_simavr_uart FIRMWARE.elf OUT
//
// Exit status: the firmware's status, or 2 when the core crashes, the run
// takes more than its bound, or a file fails.
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// GPIOR1 of the ATmega328P, as a data address.
constexpr avr_io_addr_t kStatus = 0x4a;
// Far more than a firmware of the examples takes: only catches one that
// hangs.
constexpr avr_cycle_count_t kBound = 2000000000ull;

struct Wire {
  std::string bytes;
  int status = -1;
};

void on_byte(struct avr_irq_t* /*irq*/, uint32_t value, void* param) {
  static_cast<Wire*>(param)->bytes += char(value);
}

void on_status(struct avr_t* /*avr*/, avr_io_addr_t /*addr*/, uint8_t v, void* param) {
  static_cast<Wire*>(param)->status = v;
}

}  // namespace

// simavr keeps the core and the firmware it read until the process ends and
// has no call that frees all of it, so the sanitizer build's leak checker
// is told to pass over simavr's own allocations, and only those.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char* __lsan_default_suppressions() { return "leak:libsimavr\n"; }

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mivo_simavr_uart FIRMWARE.elf OUT\n");
    return 2;
  }
  elf_firmware_t firmware{};
  if (elf_read_firmware(argv[1], &firmware) != 0) {
    std::fprintf(stderr, "mivo_simavr_uart: cannot read %s\n", argv[1]);
    return 2;
  }
  avr_t* avr = avr_make_mcu_by_name("atmega328p");
  if (avr == nullptr) {
    std::fprintf(stderr, "mivo_simavr_uart: simavr has no atmega328p\n");
    return 2;
  }
  avr_init(avr);
  avr->log = LOG_ERROR;
  firmware.frequency = 16000000;
  avr_load_firmware(avr, &firmware);
  // The bytes as they are, not printed as lines of text on the console.
  std::uint32_t flags = 0;
  avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  flags &= ~std::uint32_t(AVR_UART_FLAG_STDIO);
  avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  Wire wire;
  avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), on_byte,
                          &wire);
  avr_register_io_write(avr, kStatus, on_status, &wire);
  int state = cpu_Running;
  while (wire.status < 0 && avr->cycle < kBound && state != cpu_Done && state != cpu_Crashed) {
    state = avr_run(avr);
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  const bool written =
      out != nullptr &&
      std::fwrite(wire.bytes.data(), 1, wire.bytes.size(), out) == wire.bytes.size() &&
      std::fclose(out) == 0;
  if (!written) {
    std::fprintf(stderr, "mivo_simavr_uart: cannot write %s\n", argv[2]);
    return 2;
  }
  if (wire.status < 0) {
    std::fprintf(stderr, "mivo_simavr_uart: the firmware %s at pc 0x%x after %llu cycles\n",
                 state == cpu_Crashed ? "crashed" : "did not finish", unsigned(avr->pc),
                 static_cast<unsigned long long>(avr->cycle));
    return 2;
  }
  return wire.status;
}
