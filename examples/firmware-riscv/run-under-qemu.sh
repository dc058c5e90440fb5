#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a firmware for qemu's RISC-V "virt" board under qemu and passes on
# the status its test device ends the emulation with: 0 when the firmware
# reports that every byte matches.
#
#   run-under-qemu.sh FIRMWARE.elf
set -u
# The firmware ends the emulation itself; the bound only catches a hang.
exec timeout 60 qemu-system-riscv32 -M virt -bios none -display none -monitor none \
  -serial stdio -kernel "$1"
