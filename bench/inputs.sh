# SPDX-License-Identifier: MIT
# The benchmark inputs, shared by the scripts beside it (sourced, not run).
#
#   make_inputs CORPUS_DIR WORK_DIR
#
# writes WORK_DIR/corpus.bin, the corpus files one after the other in name
# order, and WORK_DIR/mix.bin, the same files followed by binaries, fonts
# and texts found on this machine in a fixed order, cut at 64 MiB; the list
# of files the mix was taken from goes to WORK_DIR/list. Warns when the
# machine has too little to fill the mix.

# Files of one kind, largest first so that a few big ones and many small
# ones both get in, in an order that does not depend on the file system.
inputs_kind() {
  find "$@" -type f -size +4k -size -16M -print0 2>/dev/null |
    xargs -0 -r stat -L -c '%s %n' 2>/dev/null | LC_ALL=C sort -k1,1nr -k2 | cut -d' ' -f2-
}

inputs_cat() {
  local f
  while IFS= read -r f; do
    [[ -r $f ]] && cat -- "$f"
  done
}

make_inputs() {
  local corpus=$1 work=$2 size=$((64 << 20))
  find "$corpus" -maxdepth 1 -type f ! -name '*.md' | LC_ALL=C sort >"$work/corpus.list"
  inputs_cat <"$work/corpus.list" >"$work/corpus.bin"
  {
    cat "$work/corpus.list"
    # Binaries, fonts and texts, taken in turns.
    paste -d'\n' \
      <(inputs_kind /usr/bin /usr/lib/x86_64-linux-gnu /usr/lib | head -400) \
      <(inputs_kind /usr/share/fonts | head -400) \
      <(inputs_kind /usr/share/doc /usr/share/common-licenses /usr/include -name '*[!z]' |
        head -400) |
      grep -v '^$'
  } >"$work/list"
  inputs_cat <"$work/list" | head -c "$size" >"$work/mix.bin" || true
  local have
  have=$(stat -c %s "$work/mix.bin")
  if ((have < size)); then
    echo "only $have bytes of input found; figures are for that size" >&2
  fi
}
