#!/bin/bash
# Runs one freedesktop validator on an installed file; exit 77 (skipped) when the validator is
# not installed, so a missing tool is never mistaken for a pass.
#   validate.sh desktop-file-validate|appstreamcli FILE
set -u
tool=$1 file=$2
command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (apt-get install desktop-file-utils appstream)"; exit 77; }
[ -f "$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
case $tool in
  desktop-file-validate) out=$(desktop-file-validate "$file" 2>&1); rc=$? ;;
  # info and pedantic hints are fine; errors and warnings fail
  appstreamcli) out=$(appstreamcli validate --no-net "$file" 2>&1); rc=$? ;;
  *) echo "FAIL: unknown validator $tool"; exit 1 ;;
esac
# desktop-file-validate exits 0 on warnings: any line it prints is a fault here
if [ "$rc" -ne 0 ] || { [ "$tool" = desktop-file-validate ] && [ -n "$out" ]; }; then
  echo "FAIL: $tool on $file:"; echo "$out"; exit 1
fi
echo "ok: $tool accepts $(basename "$file")${out:+ ($(echo "$out" | tail -1))}"
