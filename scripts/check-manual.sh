#!/bin/bash
# Checks a built manual (default build/manual): every page exists in both languages, and
# every image and every local link of every page leads to a file that is there.
set -uo pipefail
dir=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/manual}
failed=0
fail() { echo "check-manual: $*" >&2; failed=1; }

[ -f "$dir/index.html" ] || fail "$dir/index.html is missing (scripts/build-manual.sh builds it)"
for lang in en zh; do
    other=$([ $lang = en ] && echo zh || echo en)
    [ -n "$(ls "$dir/$lang"/*.html 2>/dev/null)" ] || fail "no pages in $dir/$lang"
    for page in "$dir/$lang"/*.html; do
        [ -f "$page" ] || continue
        name=$(basename "$page")
        [ -f "$dir/$other/$name" ] || fail "$lang/$name has no $other/$name"
    done
done
for page in "$dir"/*.html "$dir"/en/*.html "$dir"/zh/*.html; do
    [ -f "$page" ] || continue
    base=$(dirname "$page")
    # src="..." and href="..." that name a file here: not a web address, not an anchor.
    while IFS= read -r ref; do
        target=${ref%%#*}
        [ -n "$target" ] || continue
        [ -e "$base/$target" ] || fail "${page#$dir/} refers to $target, which is missing"
    done < <(grep -oE '(src|href)="[^"]*"' "$page" | sed -E 's/^(src|href)="(.*)"$/\2/' |
             grep -vE '^([a-z]+:|#)')
    # A picture that is never referred to is not checked here; one referred to must be a PNG
    # of some size, not an empty file left by a failed grab.
    while IFS= read -r img; do
        [ ! -e "$base/$img" ] || [ -s "$base/$img" ] || fail "${page#$dir/}: $img is empty"
    done < <(grep -oE 'src="[^"]*\.png"' "$page" | sed -E 's/^src="(.*)"$/\1/')
done
[ $failed = 0 ] && echo "check-manual: $dir is complete"
exit $failed
