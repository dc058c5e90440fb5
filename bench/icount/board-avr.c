/* SPDX-License-Identifier: MIT */
/* The ATmega328P as mivo_icount_avr runs it under simavr: text goes out
 * one character at a time through the general-purpose I/O register 0,
 * which the counter collects, and the end of the run is a write of the
 * status to register 1. */
#include <avr/io.h>
#include <stdbool.h>

bool board_main(void);
void print(const char* text);
void finish(bool ok);

void print(const char* text) {
  for (; *text != '\0'; ++text) {
    GPIOR0 = (uint8_t)*text;
  }
}

void finish(bool ok) {
  GPIOR1 = ok ? 0 : 1;
  for (;;) {
  }
}

int main(void) {
  finish(board_main());
  return 0;
}
