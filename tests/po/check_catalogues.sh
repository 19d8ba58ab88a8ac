#!/usr/bin/env bash
# Every text the sources pass through Tr or N_ has a translation in every po/<code>.po, none of
# them fuzzy, and no catalogue keeps a text the sources no longer have: the texts are gathered
# afresh by xgettext (as tools/update-po does) and each catalogue merged with them by msgmerge.
# usage: check_catalogues.sh REPOSITORY
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$repo"
find program session game actors media -name '*.[ch]pp' | LC_ALL=C sort |
  LC_ALL=C.UTF-8 xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=N_ \
    --files-from=- --output="$work/texts.pot" 2>"$work/xgettext.log" || { cat "$work/xgettext.log" >&2; exit 1; }
sed -i 's/charset=CHARSET/charset=UTF-8/' "$work/texts.pot"
texts=$(LC_ALL=C.UTF-8 msgattrib --no-wrap "$work/texts.pot" | grep -c '^msgid "..*"$' || true)
[[ $texts -gt 0 ]] || { echo "no texts found in the sources" >&2; exit 1; }
bad=0
for po in po/*.po; do
  msgfmt --check --output-file=/dev/null "$po"
  LC_ALL=C.UTF-8 msgmerge --quiet --no-fuzzy-matching --no-wrap "$po" "$work/texts.pot" --output-file="$work/merged.po"
  for kind in untranslated only-fuzzy only-obsolete; do
    lines=$(LC_ALL=C.UTF-8 msgattrib --no-wrap --"$kind" --no-obsolete "$work/merged.po" 2>/dev/null | sed -n 's/^msgid "\(..*\)"$/\1/p' || true)
    [[ $kind == only-obsolete ]] && lines=$(LC_ALL=C.UTF-8 msgattrib --no-wrap --only-obsolete "$work/merged.po" | sed -n 's/^#~ msgid "\(..*\)"$/\1/p' || true)
    if [[ -n $lines ]]; then
      echo "$po: ${kind#only-}:" >&2
      sed 's/^/  /' <<<"$lines" >&2
      bad=1
    fi
  done
done
[[ $bad -eq 0 ]] || exit 1
echo "every one of the $texts texts translated in $(ls po/*.po | wc -l) catalogue(s)"
