#!/bin/sh
# SPDX-License-Identifier: MIT
# Stands in for mivo where only the rule is tested: notes the folder it runs
# in and its arguments in runs.log beside itself, and writes the three files
# of the name, which comes last (after "--"), and its header when asked
# (a font's always).
header=false
for name; do
  case $name in --header | --name=* | --font=*) header=true ;; esac
done
echo "$PWD $*" >>"$(dirname "$0")/runs.log"
printf 'packed\n' >"$name.enc"
printf '0x00,\n' >"$name.txt"
cp "$name" "$name.dec"
! $header || printf '/* header */\n' >"$name.h"
