#!/bin/bash
# Every script in tools/ that starts the game on a screen of its own (Xvfb) gives it a player of
# its own too (XDG_CONFIG_HOME and XDG_DATA_HOME): a measured or photographed game must not enter
# the developer's hall of fame, keep runs in their folder or change their settings.
#   tools_private_player.sh SOURCE_DIR
set -u
bad=0
for script in "$1"/tools/*; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  [ "$(basename "$script")" = setup-deps ] && continue  # installs Xvfb, starts nothing
  grep -q 'Xvfb' "$script" || continue
  for name in XDG_CONFIG_HOME XDG_DATA_HOME; do
    grep -q "$name" "$script" || { echo "FAIL: tools/$(basename "$script") starts the game without its own $name"; bad=1; }
  done
done
[ "$bad" -eq 0 ] && echo "ok: every tool that starts the game gives it a player of its own"
exit "$bad"
