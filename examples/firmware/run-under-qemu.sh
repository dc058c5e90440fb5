#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a firmware for the MPS2 AN385 board (a Cortex-M3) under qemu and
# passes on its semihosting exit status: 0 when the firmware reports that
# every byte matches.
#
#   run-under-qemu.sh FIRMWARE.elf
set -u
# The firmware ends the emulation itself; the bound only catches a hang.
exec timeout 60 qemu-system-arm -M mps2-an385 -display none -serial null -monitor none \
  -semihosting-config enable=on,target=native -kernel "$1"
