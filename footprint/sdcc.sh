#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The codec's footprint on an 8-bit core with SDCC, which compiles C only
# and is no CMake toolchain: compiles each codec source as a firmware would
# (sdcc -m<port> --opt-code-size --std-c99), reads each function's code
# bytes, its RAM and its calls from the listing SDCC writes, and prints them
# beside the goals and the embedded LZSS peer's figures (the same compiler
# and flags). Exits with 1 when a source does not compile, a goal is missed
# or an object holds static data.
#   footprint/sdcc.sh mcs51|stm8 BUILD_DIR
# BUILD_DIR receives the objects, listings and footprint.md: one line of a
# Markdown table with the code and RAM of each call.
#
# RAM ("data") is what a call needs for its parameters and locals: on the
# 8051, whose small model keeps them at fixed places in internal RAM that
# the linker overlays between calls that never nest, the bytes of its
# overlay segment; on the STM8, which keeps them on the stack, its frame.
# SDCC links whole modules, so a firmware pays for every function of a
# source it calls into: each source's total is printed too.
set -uo pipefail
port=$1
build=$2
cd "$(dirname "$0")/.."

case $port in
  mcs51)
    name="8051"
    decoder_goal=900
    peer_decoder=2900
    peer_encoder=4046
    ;;
  stm8)
    name="STM8"
    decoder_goal=380
    peer_decoder=1098
    peer_encoder=1545
    ;;
  *)
    echo "footprint/sdcc.sh: no port $port (mcs51 or stm8)"
    exit 2
    ;;
esac
flags=(-m"$port" --opt-code-size --std-c99)
calls=(decode_step mivo_decode mivo_decode_buffer encode_step mivo_encode_step_best mivo_encode
  mivo_encode_best mivo_encode_buffer mivo_encode_buffer_best)

if ! command -v sdcc >/dev/null 2>&1; then
  echo "footprint: sdcc is not installed, no figures for $name"
  exit 1
fi
mkdir -p "$build"
rm -f "$build/footprint.md" "$build"/*.txt
failed=0
for source in codec/decoder.c codec/encoder.c; do
  unit=$(basename "$source" .c)
  if ! sdcc "${flags[@]}" -Icodec -c "$source" -o "$build/$unit.rel" >"$build/$unit.log" 2>&1; then
    cat "$build/$unit.log"
    echo "footprint: $source does not compile with sdcc ${flags[*]}"
    failed=1
    continue
  fi
  if [[ -s $build/$unit.log ]]; then
    echo "sdcc ${flags[*]} on $source:"
    sed 's/^/  /' "$build/$unit.log"
  fi
  # One line per function: name, own code bytes, RAM bytes, then the
  # functions and helpers it calls; a line "area NAME BYTES" per segment.
  awk -v port="$port" '
    function number(text,   n, i) {
      if (text !~ /^0x/) return text + 0
      n = 0
      for (i = 3; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
      return n
    }
    function hexbytes(field,   n) {
      n = gsub(/[0-9A-F][0-9A-F]/, "", field)
      return n
    }
    /^[ \t]+[0-9]+[ \t]+\.area/ {
      area = $3
      sub(/\t.*/, "", area)
      next
    }
    /;\t function / {
      fn = $NF
      order[++count] = fn
      code[fn] = 0
      data[fn] = 0
      next
    }
    # A label in a data segment and the bytes reserved after it: a
    # function owns it where the label starts with its name (how SDCC names
    # the parameters and locals it keeps in fixed places), else it is static data.
    area ~ /^(OSEG|DSEG|ISEG|XSEG|PSEG|BSEG|DATA|INITIALIZED)$/ && /^[ \t]+[0-9A-F]+[ \t]+[0-9]+ _[A-Za-z0-9_]+:/ {
      label = $3
      sub(/:$/, "", label)
      label_area[label] = area
      next
    }
    /\.ds [0-9]+/ && label != "" {
      n = $0
      sub(/.*\.ds /, "", n)
      reserved[label] += n + 0
      label = ""
      next
    }
    # A line of code: address, the bytes (each maybe marked for relocation),
    # the cycle count in brackets, the line number and the instruction.
    # Its columns are fixed: the bytes are characters 14 to 29.
    /^      [0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F] [0-9A-F]/ {
      n = hexbytes(substr($0, 14, 16))
      size[area] += n
      if (area != "CSEG" && area != "CODE") next
      code[fn] += n
      instr = substr($0, 30)
      sub(/^[ \t]*(\[[^\]]*\])?[ \t]*[0-9]+[ \t]+/, "", instr)
      split(instr, w, /[ \t,]+/)
      if (w[1] ~ /^(lcall|acall|ljmp|call|callf|jp|jpf)$/ && w[2] ~ /^_[A-Za-z_]/) {
        callee = w[2]
        sub(/^_/, "", callee)
        if (!((fn, callee) in seen)) {
          seen[fn, callee] = 1
          called[fn] = called[fn] " " callee
        }
      }
      if (port == "stm8" && frame_done[fn] == 0 && w[1] == "sub" && w[2] == "sp") {
        n = w[3]
        sub(/^#/, "", n)
        data[fn] = number(n)
      }
      frame_done[fn] = 1
      next
    }
    END {
      for (label in reserved) {
        best = ""
        for (i = 1; i <= count; i++) {
          f = order[i]
          if (index(label, "_" f "_") == 1 && length(f) > length(best)) best = f
        }
        if (best != "") data[best] += reserved[label]
        else static[label_area[label]] += reserved[label]
      }
      for (a in static) print "static", a, static[a]
      for (i = 1; i <= count; i++) {
        f = order[i]
        print "function", f, code[f], data[f] called[f]
      }
      for (a in size) print "area", a, size[a]
    }' "$build/${unit}.lst" >"$build/$unit.txt"
done

# A call costs its own code and that of every function of its source it
# reaches; its RAM is its own plus the most any of those needs.
declare -A own_code own_data callees
sources_total=()
for table in "$build"/*.txt; do
  [[ -f "$table" ]] || continue
  total=0
  while read -r kind fn a b rest; do
    if [[ $kind == static ]]; then
      echo "footprint: $(basename "$table" .txt).c holds $a bytes of static data ($fn)"
      failed=1
      continue
    elif [[ $kind == area ]]; then
      case $fn in
        CSEG | CODE | CONST) total=$((total + a)) ;;
      esac
      continue
    fi
    own_code[$fn]=$a
    own_data[$fn]=$b
    callees[$fn]=$rest
  done <"$table"
  # Its RAM as the linker places it: on the 8051 the overlay segment is
  # shared with other sources, the rest is the source's alone.
  ram=0
  while read -r _ area _ hex _; do
    case $area in
      DSEG | OSEG | ISEG | XSEG | DATA) ram=$((ram + 16#$hex)) ;;
    esac
  done < <(grep '^A ' "${table%.txt}.rel")
  sources_total+=("$(basename "$table" .txt).c $total $ram")
done

reach() {
  local fn=$1 c
  [[ -n ${reached[$fn]:-} ]] && return
  reached[$fn]=1
  for c in ${callees[$fn]:-}; do
    [[ -n ${own_code[$c]:-} ]] && reach "$c"
  done
}

echo "Codec footprint on $name, sdcc ${flags[*]}:"
printf '  %-20s %5s %5s   %-16s %s\n' part code data "goals (bytes)" "calls beyond the source"
summary="| $name ($port) |"
for call in "${calls[@]}"; do
  [[ -n ${own_code[$call]:-} ]] || continue
  declare -A reached=()
  reach "$call"
  code=0
  data=${own_data[$call]}
  most=0
  helpers=""
  for f in "${!reached[@]}"; do
    code=$((code + own_code[$f]))
    if [[ $f != "$call" ]] && ((own_data[$f] > most)); then
      most=${own_data[$f]}
    fi
    for c in ${callees[$f]}; do
      [[ -z ${own_code[$c]:-} && " $helpers " != *" $c "* ]] && helpers="$helpers $c"
    done
  done
  unset reached
  data=$((data + most))
  goal=""
  if [[ $call == decode_step ]]; then
    goal="code <= $decoder_goal"
    if ((code > decoder_goal)); then
      echo "footprint: decode_step takes $code bytes of code on $name, over $decoder_goal"
      failed=1
    fi
  fi
  printf '  %-20s %5s %5s   %-16s %s\n' "$call" "$code" "$data" "$goal" "${helpers# }"
  summary="$summary $call $code / $data,"
done
for entry in "${sources_total[@]}"; do
  read -r file bytes ram <<<"$entry"
  note=""
  # The small model's internal RAM: 128 bytes directly addressed, of which
  # the register bank takes 8.
  if [[ $port == mcs51 ]] && ((ram > 120)); then
    note="more RAM than an 8051's internal 128 bytes: does not link"
  fi
  printf '  %-20s %5s %5s   %s\n' "all of $file" "$bytes" "$ram" "$note"
done
echo "  the embedded LZSS peer: decoder $peer_decoder, encoder $peer_encoder (code bytes)"
echo "${summary%,} | decoder $peer_decoder, encoder $peer_encoder |" >"$build/footprint.md"
exit $failed
