#!/bin/bash
# Installs the build into a fresh prefix and checks what landed there: exactly the expected
# files, a program that looks for nothing beside itself (no run path into the build), icons whose
# pixel size matches their folder, and a desktop entry, metadata and manual page that agree.
#   check_install.sh BUILD_DIR PREFIX SOURCE_DIR
set -u
build=$1 prefix=$2 source=$3
fail() { echo "FAIL: $*"; exit 1; }
failed=0 passed=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok: $what"; else failed=$((failed + 1)); echo "FAIL: $what"; fi
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || fail "cmake --install: $(tail -5 "$prefix.log")"

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$source"/packaging/*.metainfo.xml)
[ -n "$id" ] || fail "no <id> in the metainfo source"
expected="bin/talverines
share/applications/talverines.desktop
share/doc/talverines/PT-Sans-License.txt
share/doc/talverines/copyright
share/icons/hicolor/128x128/apps/talverines.png
share/icons/hicolor/256x256/apps/talverines.png
share/icons/hicolor/64x64/apps/talverines.png
share/man/man6/talverines.6
share/metainfo/$id.metainfo.xml"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's:^\./::' | LC_ALL=C sort)
same_files() { [ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] || { diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual"); return 1; }; }
check "installed files are exactly the expected nine" same_files

# Debian's copyright format: the Format line first; every Files paragraph with its Copyright and
# License; every licence it names spelt out in a paragraph of its own
dep5() {
  awk -v RS= '
    NR == 1 { if ($0 !~ /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\//) bad = bad " no Format line;"; next }
    /^Files:/ {
      if ($0 !~ /\nCopyright:/) bad = bad " a Files paragraph without Copyright;"
      if (!match($0, /\nLicense: [^\n]*/)) { bad = bad " a Files paragraph without License;"; next }
      n = split(substr($0, RSTART + 10, RLENGTH - 10), names, / and | or /)
      for (i = 1; i <= n; i++) used[names[i]] = 1
      next
    }
    /^License: [^\n]*\n / { split($0, first, "\n"); texts[substr(first[1], 10)] = 1 }
    END {
      for (name in used) if (!(name in texts)) bad = bad " no text for " name ";"
      if (bad != "") { print bad; exit 1 }
    }' "$1"
}
check "share/doc/talverines/copyright is in Debian's copyright format" dep5 "$prefix/share/doc/talverines/copyright"

check "bin/talverines is executable" test -x "$prefix/bin/talverines"
no_run_path() { ! readelf -d "$prefix/bin/talverines" | grep -E 'R(UN)?PATH'; }
check "the installed program has no run path (it needs nothing beside itself)" no_run_path

png_size() {  # prints WIDTHxHEIGHT from the PNG header, nothing when it is not a PNG
  local f=$1
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return
  local w h
  w=$(od -An -tu1 -j16 -N4 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  echo "${w}x${h}"
}
for size in 64x64 128x128 256x256; do
  f=$prefix/share/icons/hicolor/$size/apps/talverines.png
  check "icon in $size is a $size PNG (got '$( [ -f "$f" ] && png_size "$f")')" test "$( [ -f "$f" ] && png_size "$f")" = "$size"
done

desktop=$prefix/share/applications/talverines.desktop
field() { sed -n "s/^$1=//p" "$desktop"; }
check "desktop entry starts the installed program" test "$(field Exec)" = talverines -a -x "$prefix/bin/$(field Exec)"
check "desktop entry names the installed icon" test "$(field Icon)" = talverines
check "desktop entry: arcade game" test "$(field Categories)" = "Game;ArcadeGame;"
check "desktop entry: no terminal" test "$(field Terminal)" = false
check "desktop entry carries the game's name" test "$(field Name)" = "TALVERINES DM"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$prefix/share/metainfo/$id.metainfo.xml")
check "metainfo launches the installed desktop entry ($launchable)" test -f "$prefix/share/applications/$launchable"
binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$prefix/share/metainfo/$id.metainfo.xml")
check "metainfo provides the installed program ($binary)" test -n "$binary" -a -x "$prefix/bin/$binary"

man=$prefix/share/man/man6/talverines.6
check "manual page is in section 6" grep -q '^\.TH TALVERINES 6 ' "$man"
if command -v groff >/dev/null; then
  man_clean() { local w; w=$(groff -man -Tutf8 -ww -z "$man" 2>&1); [ -z "$w" ] || { echo "$w"; return 1; }; }
  check "manual page formats without a warning" man_clean
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
