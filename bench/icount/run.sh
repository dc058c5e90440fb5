#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the count benchmark's firmware for every core, runs each on its
# emulator, all at once, and prints each core's tables; fails when a
# calibration is off or an output is wrong, and with --goals also when a
# goal is missed or a core cannot run. Each core's rows of the documents'
# tables go to BUILD_DIR/<core>.rows.
#
#   Cortex-M0, Cortex-M3  qemu-system-arm -M microbit, -M mps2-an385: instructions
#   rv32imc               qemu-system-riscv32 -M virt: instructions
#   ATmega328P            simavr (mivo_icount_avr): cycles
#   8051                  ucsim (s51), built with SDCC: machine cycles
#
# Without --goals a core whose compiler or emulator is missing is skipped,
# and the script exits with 77, which the test reports as skipped, when
# none can run.
# MIVO_ICOUNT_CORES, a list of the cores' names, runs only those;
# MIVO_ICOUNT_DEFINITIONS sets platform switches for the codec (see
# CMakeLists.txt).
#
#   run.sh [--goals] CMAKE GENERATOR MIVO MIVO_ICOUNT_INPUTS MIVO_ICOUNT_REPORT MIVO_ICOUNT_AVR BUILD_DIR
# MIVO_ICOUNT_AVR is - where simavr's library was not found.
set -uo pipefail
goals=()
if [[ ${1:-} == --goals ]]; then
  goals=(--goals)
  shift
fi
cmake=$1
generator=$2
mivo=$3
inputs_tool=$4
report_tool=$5
avr_tool=$6
[[ $avr_tool == - ]] && avr_tool=
build=$7
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
mkdir -p "$build"

# Whether every tool named is installed; says which is not.
have() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed"
      return 1
    fi
  done
}

# configure_and_build DIR TOOLCHAIN [CMAKE ARGS...]
configure_and_build() {
  local dir=$1 toolchain=$2
  shift 2
  "$cmake" -S "$here" -B "$dir" -G "$generator" --toolchain "$root/cmake/$toolchain" \
    --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel -DMIVO_TOOL="$mivo" \
    -DMIVO_ICOUNT_INPUTS="$inputs_tool" -DMIVO_ICOUNT_DEFINITIONS="${MIVO_ICOUNT_DEFINITIONS:-}" \
    "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  "$cmake" --build "$dir" >"$dir.build.log" 2>&1 || { cat "$dir.build.log"; return 1; }
}

# address NM ELF SYMBOL: the symbol's address in hex, without Thumb's bit 0.
address() {
  local a
  a=$("$1" "$2" | awk -v s="$3" '$3 == s { print $1 }')
  [[ -n $a ]] || { echo "no symbol $3 in $2" >&2; return 1; }
  printf '%x' $((0x$a & ~1))
}

# qemu_core CORE QEMU MACHINE TOOLCHAIN NM [CMAKE ARGS...]: the firmware's
# report goes to a file (semihosting's chardev on Arm, the UART on
# RISC-V), the trace through the pipe; the bound only catches a hang.
qemu_core() {
  local core=$1 qemu=$2 machine=$3 toolchain=$4 nm=$5
  shift 5
  local dir=$build/$core runs=$build/$core.runs
  configure_and_build "$dir" "$toolchain" "$@" || return 1
  local elf=$dir/icount.elf start stop
  start=$(address "$nm" "$elf" bench_start) || return 1
  stop=$(address "$nm" "$elf" bench_stop) || return 1
  rm -f "$runs"
  local io=()
  if [[ $qemu == qemu-system-arm ]]; then
    io=(-serial null -chardev "file,id=report,path=$runs"
      -semihosting-config enable=on,target=native,chardev=report)
  else
    io=(-bios none -serial "file:$runs")
  fi
  timeout 600 "$qemu" -M "$machine" -display none -monitor none "${io[@]}" \
    -kernel "$elf" -singlestep -d exec,nochain -D /dev/stdout \
    | "$report_tool" "${goals[@]}" --doc "$build/$core.rows" "$core" "$runs" \
      --trace "$start" "$stop"
  local status=("${PIPESTATUS[@]}")
  if ((status[0] != 0)); then
    echo "icount $core: the firmware reports a wrong output or a fault (qemu status ${status[0]}):"
    cat "$runs"
    return 1
  fi
  return "${status[1]}"
}

avr_core() {
  local dir=$build/atmega328p runs=$build/atmega328p.runs counts=$build/atmega328p.counts
  configure_and_build "$dir" avr.cmake || return 1
  local elf=$dir/icount.elf start stop data_end
  start=$(address avr-nm "$elf" bench_start) || return 1
  stop=$(address avr-nm "$elf" bench_stop) || return 1
  data_end=$(address avr-nm "$elf" _end) || return 1
  if ! "$avr_tool" "$elf" "$start" "$stop" "$data_end" "$runs" "$counts"; then
    echo "icount atmega328p: the firmware reports a wrong output or a fault:"
    cat "$runs"
    return 1
  fi
  "$report_tool" "${goals[@]}" --doc "$build/atmega328p.rows" atmega328p "$runs" \
    --counts "$counts"
}

# map_address MAP SYMBOL: the symbol's address in SDCC's map, as 0x...
map_address() {
  local a
  a=$(awk -v s="$2" '$3 == s || $2 == s { print ($3 == s ? $2 : $1) }' "$1" \
    | head -n 1)
  [[ -n $a ]] || { echo "no symbol $2 in $1" >&2; return 1; }
  printf '0x%x' $((0x$a))
}

# The 8051 (an 8052), built with SDCC, the codec as one library as a
# firmware takes it, run under ucsim with a breakpoint at each marker whose
# script prints the simulator's state and goes on; the counts are the
# clocks between the markers.
mcs51_core() {
  local dir=$build/mcs51 flags defines simulator sources source part start stop
  rm -rf "$dir"
  mkdir -p "$dir/inputs" "$dir/codec"

  # The inputs at the ATmega328P's sizes, and the streams mivo writes for
  # them.
  "$inputs_tool" "$dir/inputs" "$root/examples/data/splash.bmp" "$root/bench/data/alice-8k.txt" \
    768 512 1024 || return 1
  for input in "$dir"/inputs/*.bin; do
    "$mivo" -q "$input" || return 1
  done

  # The encoder does not link into an 8051's small model: its locals need
  # more than the 128 bytes of directly addressed RAM.
  flags=(-mmcs51 --opt-code-size --std-c99 --Werror)
  defines=(-DMIVO_ICOUNT_ENCODER=0)
  simulator=(s51 -t 8052 -X 11.0592M -I "if=xram[0xffff],out=$dir/runs.txt")
  printf 'include("%s")\nforeach(f IN LISTS MIVO_CODEC_SOURCES)\n  message("${f}")\nendforeach()\n' \
    "$root/codec/sources.cmake" >"$dir/sources.cmake"
  mapfile -t sources < <("$cmake" -P "$dir/sources.cmake" 2>&1)
  for source in "${sources[@]}"; do
    sdcc "${flags[@]}" -I"$root/codec" -c "$source" \
      -o "$dir/codec/$(basename "$source" .c).rel" >>"$dir/build.log" 2>&1 \
      || { cat "$dir/build.log"; return 1; }
  done
  sdar -rc "$dir/mivo.lib" "$dir"/codec/*.rel || return 1
  sdas8051 -plosgffw "$dir/probe-8051.rel" "$here/probe-8051.asm" >>"$dir/build.log" 2>&1 \
    || { cat "$dir/build.log"; return 1; }
  for part in bench board-sdcc; do
    sdcc "${flags[@]}" "${defines[@]}" -I"$here" -I"$root/codec" -I"$dir/inputs" \
      -c "$here/$part.c" -o "$dir/$part.rel" >>"$dir/build.log" 2>&1 \
      || { cat "$dir/build.log"; return 1; }
  done
  sdcc "${flags[0]}" "$dir/bench.rel" "$dir/probe-8051.rel" "$dir/board-sdcc.rel" "$dir/mivo.lib" \
    -o "$dir/firmware.ihx" >>"$dir/build.log" 2>&1 || { cat "$dir/build.log"; return 1; }

  start=$(map_address "$dir/firmware.map" _bench_start) || return 1
  stop=$(map_address "$dir/firmware.map" _bench_stop) || return 1

  # Each breakpoint prints the state, whose "Total time" line ends with the
  # clocks so far, and goes on; the next "Simulation started" line says at
  # which of the two it stopped.
  printf 'break %s\ncommands 1 state;go\nbreak %s\ncommands 2 state;go\nrun\nquit\n' \
    "$start" "$stop" \
    | timeout 600 "${simulator[@]}" "$dir/firmware.ihx" >"$dir/ucsim.log" 2>&1
  awk -v start="${start#0x}" -v stop="${stop#0x}" '
    /Total time since last reset/ {
      clks = $0; sub(/.*\(/, "", clks); sub(/ clks\).*/, "", clks); have = 1; next
    }
    /Simulation started, PC=/ && have {
      pc = tolower($0); sub(/.*pc=0x0*/, "", pc); sub(/[^0-9a-f].*/, "", pc); have = 0
      if (pc == start) { from = clks; counting = 1 }
      else if (pc == stop && counting) { print clks - from; counting = 0 }
    }' "$dir/ucsim.log" >"$dir/counts.txt"
  if ! grep -q '^every output matches$' "$dir/runs.txt" 2>/dev/null; then
    echo "icount mcs51: the firmware reports a wrong output or did not finish:"
    cat "$dir/runs.txt" 2>/dev/null
    tail -n 20 "$dir/ucsim.log"
    return 1
  fi
  "$report_tool" "${goals[@]}" --doc "$build/mcs51.rows" mcs51 "$dir/runs.txt" \
    --counts "$dir/counts.txt"
}

# Each core: whether it can run here, and how. MIVO_ICOUNT_CORES may name
# fewer, for a look at one core.
read -r -a cores <<<"${MIVO_ICOUNT_CORES:-cortex-m0 cortex-m3 rv32imc atmega328p mcs51}"
can_run() {
  case $1 in
    cortex-m0 | cortex-m3) have arm-none-eabi-gcc arm-none-eabi-nm qemu-system-arm ;;
    rv32imc) have riscv64-unknown-elf-gcc riscv64-unknown-elf-nm qemu-system-riscv32 ;;
    atmega328p)
      have avr-gcc avr-nm || return 1
      [[ -n $avr_tool ]] || { echo "simavr's library (libsimavr-dev) is not installed"; return 1; }
      ;;
    mcs51) have sdcc sdar sdas8051 s51 ;;
  esac
}
run_core() {
  case $1 in
    cortex-m0)
      qemu_core cortex-m0 qemu-system-arm microbit arm-none-eabi.cmake arm-none-eabi-nm \
        -DMIVO_ARM_CPU=cortex-m0
      ;;
    cortex-m3)
      qemu_core cortex-m3 qemu-system-arm mps2-an385 arm-none-eabi.cmake arm-none-eabi-nm \
        -DMIVO_ARM_CPU=cortex-m3
      ;;
    rv32imc)
      qemu_core rv32imc qemu-system-riscv32 virt riscv32-elf.cmake riscv64-unknown-elf-nm
      ;;
    atmega328p) avr_core ;;
    mcs51) mcs51_core ;;
  esac
}

started=()
missing=0
for core in "${cores[@]}"; do
  rm -f "$build/$core.rows" "$build/$core.log"
  if why=$(can_run "$core"); then
    run_core "$core" >"$build/$core.log" 2>&1 &
    started+=("$core:$!")
  else
    echo "icount $core: skipped, $why"
    missing=$((missing + 1))
  fi
done
failed=0
for entry in "${started[@]}"; do
  core=${entry%%:*}
  wait "${entry#*:}" || failed=$((failed + 1))
  cat "$build/$core.log"
done
if ((${#started[@]} == 0)); then
  exit 77
fi
if ((failed != 0)); then
  echo "icount: $failed of ${#started[@]} cores failed"
  exit 1
fi
if ((${#goals[@]} != 0 && missing != 0)); then
  echo "icount: $missing cores could not run"
  exit 1
fi
exit 0
