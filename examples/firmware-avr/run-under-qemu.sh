#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a firmware for the ATmega328P on qemu's Arduino Uno board and reads
# its verdict from the serial port: the board has no way to end the
# emulation, so qemu is stopped once the verdict line is out. Exits with 0
# for "every byte matches", 1 for anything else (another verdict, or none
# within the bound).
#
#   run-under-qemu.sh FIRMWARE.elf
set -u
elf=$1
serial=$(mktemp)
trap 'rm -f "$serial"' EXIT
qemu-system-avr -M uno -display none -monitor none -chardev file,id=port,path="$serial" \
  -serial chardev:port -bios "$elf" &
qemu=$!
# Up to 60 seconds for the verdict.
verdict=none
tries=0
while [ $tries -lt 600 ]; do
  if grep -q '^every byte matches$' "$serial" 2>/dev/null; then
    verdict=pass
    break
  fi
  if grep -q '^the bytes differ$' "$serial" 2>/dev/null || ! kill -0 $qemu 2>/dev/null; then
    verdict=fail
    break
  fi
  sleep 0.1
  tries=$((tries + 1))
done
kill $qemu 2>/dev/null
wait $qemu 2>/dev/null
cat "$serial" 2>/dev/null
if [ $verdict = pass ]; then
  exit 0
fi
echo "no \"every byte matches\" from the board (verdict: $verdict)"
exit 1
