#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Format, clang-tidy and cppcheck over every tracked C++ source, format and
# cppcheck over the C ones (firmware for the cores' own compilers, whose
# headers the host cannot compile for clang-tidy); fails on any finding. Needs a configured build with compile_commands.json (the test
# preset writes one): scripts/check-sources.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
mapfile -t sources < <(git ls-files '*.cpp' '*.c' '*.h')
mapfile -t units < <(git ls-files '*.cpp')
mapfile -t c_units < <(git ls-files '*.c')
jobs=$(nproc)

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Files the build does not compile (other targets, other presets) get the
# project's include folders and language level instead of their own flags.
# The installed headers live under mivo/, as a consumer includes them.
mkdir -p "$build/check-include"
ln -sfn "$PWD/codec" "$build/check-include/mivo"
fallback=(-std=c++17 -Icodec -Iimage -Ifonts -Itool -Itests/codec -Itests/tool -I"$build/check-include")
echo "clang-tidy: ${#units[@]} files"
tidy_one() {
  local build=$1 file=$2
  shift 2
  if grep -q "\"file\": \"[^\"]*/$file\"" "$build/compile_commands.json"; then
    clang-tidy -p "$build" --quiet "$file"
  else
    clang-tidy --quiet "$file" -- "$@"
  fi 2>&1 | grep -v -E '^[0-9]+ warnings? generated\.$' || true
  return "${PIPESTATUS[0]}"
}
export -f tidy_one
printf '%s\n' "${units[@]}" | xargs -P "$jobs" -I{} bash -c 'tidy_one "$@"' _ "$build" {} \
  "${fallback[@]}"

# Headers are checked where the sources include them; alone, every struct
# member would look unused.
echo "cppcheck: ${#units[@]} files"
# useStlAlgorithm: a plain loop that fills a buffer reads as well as
# std::generate, and the codec may not use the library at all.
cppcheck --std=c++17 --language=c++ --library=googletest --library=posix \
  --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
  --quiet -j "$jobs" --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  "${fallback[@]:1}" "${units[@]}"
if ((${#c_units[@]})); then
  echo "cppcheck: ${#c_units[@]} C files"
  cppcheck --std=c99 --language=c --enable=warning,style,performance,portability --inline-suppr \
    --error-exitcode=1 --quiet -j "$jobs" --suppress=missingIncludeSystem -Icodec "${c_units[@]}"
fi
echo "sources clean"
