/* SPDX-License-Identifier: MIT */
/* Draws colour.png, 240 x 135 pixels of RGB565 (64,800 bytes), on an
 * ATmega328P with 2 KB of RAM: the stream stays in flash, and each band of
 * one row, a piece of the stream that decodes alone, is unpacked by
 * mivo_decode_P straight from flash into one 480-byte buffer and sent out
 * on the UART, as a display driver sends a band to the panel. Then it
 * prints the RAM it took: data and bss, and the deepest its stack went,
 * measured from the paint that start-up lays over all the free RAM. The
 * run ends with its status in GPIOR1 (0: every band had its size). */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#include "decoder.h"

#define MIVO_ARRAY_ATTRIBUTES PROGMEM
#include "colour.png.h"

/* What start-up leaves in every free byte of RAM. */
#define PAINT 0xc5

/* The linker's end of the data and bss. */
extern uint8_t _end;

/* Before anything else runs, and before the stack pointer is set: every
 * byte from the end of the bss to the end of RAM gets the paint. */
void paint_ram(void) __attribute__((naked, used, section(".init1")));
void paint_ram(void) {
  __asm__ volatile(
      "  ldi r30, lo8(_end)\n"
      "  ldi r31, hi8(_end)\n"
      "  ldi r24, %0\n"
      "  ldi r25, hi8(%1)\n"
      "1:\n"
      "  st Z+, r24\n"
      "  cpi r30, lo8(%1)\n"
      "  cpc r31, r25\n"
      "  brne 1b\n" ::"M"(PAINT),
      "i"(RAMEND + 1));
}

static uint8_t band[colour_png_PIECE_SIZE];

static void send(uint8_t byte) {
  while ((UCSR0A & _BV(UDRE0)) == 0) {
  }
  UDR0 = byte;
}

static void say(const char* text) {
  char c;
  while ((c = (char)pgm_read_byte(text++)) != '\0') {
    send((uint8_t)c);
  }
}

static void say_number(uint16_t n) {
  char digits[6];
  uint8_t i = 0;
  do {
    digits[i++] = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (i != 0) {
    send((uint8_t)digits[--i]);
  }
}

int main(void) {
  uint8_t ok = 1;
  uint16_t k;
  uint16_t i;
  const uint8_t* p;
  uint16_t stack;
  /* 1 Mbaud at 16 MHz. */
  UBRR0 = 1;
  UCSR0A = _BV(U2X0);
  UCSR0B = _BV(TXEN0);
  UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);

  for (k = 0; k < colour_png_PIECES; ++k) {
    const uint16_t from = pgm_read_word(&colour_png_OFFSETS[k]);
    const uint16_t to = pgm_read_word(&colour_png_OFFSETS[k + 1]);
    const uint16_t size = k + 1 < colour_png_PIECES
                              ? colour_png_PIECE_SIZE
                              : (uint16_t)(colour_png_DECODED_SIZE - k * colour_png_PIECE_SIZE);
    if (mivo_decode_P(colour_png + from, to - from, band, size) != size) {
      ok = 0;
    }
    for (i = 0; i < size; ++i) {
      send(band[i]);
    }
  }

  /* The first byte above the bss that lost its paint is the deepest the
   * stack went. */
  for (p = &_end; p <= (const uint8_t*)RAMEND && *p == PAINT; ++p) {
  }
  stack = (uint16_t)(RAMEND + 1 - (uint16_t)p);
  say(PSTR("\nRAM: "));
  say_number((uint16_t)((uint16_t)&_end - RAMSTART));
  say(PSTR(" B of data and bss, "));
  say_number(stack);
  say(PSTR(" B of stack, "));
  say_number((uint16_t)((uint16_t)&_end - RAMSTART + stack));
  /* The last line goes out back to back, so the UART's "transmit
   * complete", cleared first, comes with its last byte: then the run ends. */
  UCSR0A |= _BV(TXC0);
  say(PSTR(" B in all\n"));
  while ((UCSR0A & _BV(TXC0)) == 0) {
  }
  GPIOR1 = ok ? 0 : 1;
  for (;;) {
  }
}
