#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, checks the desktop files, then runs the installed programs
# from a read-only tree with the user's folders pointed elsewhere: nothing may be written below the prefix.
# Usage: test_install.sh BUILD_DIR WITH_UI(0|1)
set -euo pipefail
build="$1"
with_ui="${2:-1}"

tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stage="$tmp/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"

for f in bin/corvana-cli share/corvana/lang/German.ini share/corvana/data/resolutions.txt \
    share/corvana/profiles/DVD_PAL.ini share/man/man1/corvana-cli.1 \
    share/bash-completion/completions/corvana-cli share/applications/corvana.desktop \
    share/metainfo/example.corvana.Corvana.metainfo.xml share/icons/hicolor/scalable/apps/corvana.svg; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
if [ "$with_ui" = 1 ]; then
    [ -x "$root/bin/corvana" ] || fail "not installed: bin/corvana"
    for size in 16 22 24 32 48 64 128 256; do
        png="$root/share/icons/hicolor/${size}x${size}/apps/corvana.png"
        file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png is not $size x $size"
    done
fi

desktop-file-validate "$root/share/applications/corvana.desktop" || fail "desktop entry"
grep -qx 'Exec=corvana %F' "$root/share/applications/corvana.desktop" || fail "Exec line"
appstreamcli validate --no-net "$root/share/metainfo/example.corvana.Corvana.metainfo.xml" >/dev/null ||
    fail "AppStream metadata"
if command -v man >/dev/null; then
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/corvana-cli.1" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "manual page: $warnings"
fi
# shellcheck disable=SC1091
completions="$(
    source "$root/share/bash-completion/completions/corvana-cli"
    COMP_WORDS=(corvana-cli convert --if-exists "")
    COMP_CWORD=3
    _corvana_cli
    echo "${COMPREPLY[*]}"
)"
[ "$completions" = "rename overwrite skip" ] || fail "bash completion gave \"$completions\""

# The installed tree as a package leaves it: read-only. Root may still write there, so compare snapshots.
chmod -R a-w "$stage"
find "$stage" -printf '%P %s %T@ %m\n' | sort >"$tmp/before"

mkdir -p "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/tmp" "$tmp/work"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" TMPDIR="$tmp/tmp"
cd "$tmp/work"
cli="$root/bin/corvana-cli"

"$cli" --version | grep -q '^Corvana 1\.5' || fail "--version"
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=duration=1 \
    -c:v libx264 -c:a aac -shortest clip.mp4
"$cli" info clip.mp4 >info.txt || fail "info"
grep -q 'AVC' info.txt || fail "info reports no AVC video: $(head -20 info.txt)"
"$cli" convert --output-dir "$tmp/out" clip.mp4 >convert.txt || fail "convert: $(cat convert.txt)"
ls "$tmp/out"/clip*.avi >/dev/null || fail "convert wrote no AVI"
# A two-pass profile: FFmpeg's pass logs must land in the temporary folder, not beside the program.
"$cli" convert --profile "$root/share/corvana/profiles/AVI_H264_High_Quality.ini" --output-dir "$tmp/out2" \
    clip.mp4 >convert2.txt || fail "two-pass convert: $(cat convert2.txt)"
ls "$tmp/out2"/clip*.avi >/dev/null || fail "two-pass convert wrote no AVI"

if [ "$with_ui" = 1 ]; then
    # The window makes the user's profiles folder at start; it runs until the time-out ends it.
    rc=0
    QT_QPA_PLATFORM=offscreen timeout 5 "$root/bin/corvana" >gui.txt 2>&1 || rc=$?
    [ "$rc" = 124 ] || fail "corvana ended early ($rc): $(cat gui.txt)"
    [ -d "$XDG_CONFIG_HOME/corvana/profiles" ] || fail "no profiles folder in \$XDG_CONFIG_HOME/corvana"
fi

find "$stage" -printf '%P %s %T@ %m\n' | sort >"$tmp/after"
diff "$tmp/before" "$tmp/after" || fail "something was written below the install prefix"
if ls "$tmp/tmp"/Holtmark_Corvana_* >/dev/null 2>&1; then
    fail "the pass log folder was left behind in $TMPDIR"
fi
echo "installed tree stayed untouched"
