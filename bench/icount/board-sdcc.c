/* SPDX-License-Identifier: MIT */
/* The 8051 (an 8052) as run.sh runs it under ucsim: text goes to a
 * file through the simulator's interface, a location in external RAM the
 * runner turns on (0xffff), which also stops the simulation. */
#include <stdbool.h>
#include <stdint.h>

#define MIVO_SIMULATOR (*(volatile __xdata uint8_t*)0xffff)

bool board_main(void);
void print(const char* text);
void finish(bool ok);

/* 'w' writes the character after it to the interface's output file. */
void print(const char* text) {
  for (; *text != '\0'; ++text) {
    MIVO_SIMULATOR = 'w';
    MIVO_SIMULATOR = (uint8_t)*text;
  }
}

/* The verdict is the text's last line; 's' stops the simulation. */
void finish(bool ok) {
  (void)ok;
  MIVO_SIMULATOR = 's';
  for (;;) {
  }
}

void main(void) { finish(board_main()); }
