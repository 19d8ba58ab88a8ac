#!/bin/bash
# Runs the end-to-end check on the installed program from an empty folder of its own, so anything
# it looked for beside itself or in the working folder would be missing.
#   run_installed.sh INSTALLED_PROGRAM RUN_E2E SCREEN_PROBE WORKDIR
set -u
program=$1 e2e=$2 probe=$3 work=$4
rm -rf "$work"
mkdir -p "$work/empty"
cd "$work/empty" || exit 1
"$e2e" "$program" "$probe" "$work" || exit 1
# the program writes nothing: the folder it ran in is still empty
left=$(ls -A)
[ -z "$left" ] || { echo "FAIL: the installed program left files in its working folder: $left"; exit 1; }
echo "ok: nothing written to the working folder"
