#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game as a player's machine would get it and runs it from there:
#   install.sh tree BUILD    `cmake --install` into a temporary DESTDIR under /usr
#   install.sh package BUILD  the Debian package of `make package`, unpacked into a root
# Then: every file a desktop expects is in place and valid, the installed programs answer,
# and the game's first frame under Xvfb reads only installed data, nothing from the build
# tree or the sources. Skips (77) when a tool it needs is missing.
set -u
mode="${1:?usage: install.sh tree|package BUILD}"
build="$(cd "${2:?usage: install.sh tree|package BUILD}" && pwd)"
source="$(cd "$(dirname "$0")/../.." && pwd)"
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

work="$(mktemp -d /tmp/mivara-install-XXXXXX)"
trap 'rm -rf "$work"' EXIT
root="$work/root"

case "$mode" in
  tree)
    bin=usr/bin data=usr/share/mivara
    DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; fail "cmake --install"; } ;;
  package)
    bin=usr/games data=usr/share/games/mivara
    command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage is missing"
    dpkg-query -W -f='${Status}' debhelper 2>/dev/null | grep -q 'install ok installed' || skip "debhelper is missing"
    "$source/scripts/build-packages" "$work/package" >"$work/package.log" 2>&1 ||
      { cat "$work/package.log"; fail "building the packages"; }
    for p in mivara mivara-data mivara-server; do
      ls "$work"/package/${p}_*.deb >/dev/null 2>&1 || fail "no ${p}_*.deb was made"
    done
    game="$(ls "$work"/package/mivara_*.deb)" server="$(ls "$work"/package/mivara-server_*.deb)"
    depends="$(dpkg-deb -f "$game" Depends)"
    for lib in mivara-data libsdl2 libenet libopenmpt libjpeg62-turbo libcurl fonts-dejavu-core; do
      grep -q "$lib" <<<"$depends" || fail "the game does not depend on $lib: $depends"
    done
    # A headless server host gets no display or sound library.
    depends="$(dpkg-deb -f "$server" Depends)"
    if grep -E -q 'sdl|x11|xcb|wayland|pulse|asound|openmpt|fontconfig' <<<"$depends"; then
      fail "the server package pulls a display or sound library: $depends"
    fi
    [ "$(dpkg-deb -f "$(ls "$work"/package/mivara-data_*.deb)" Architecture)" = all ] ||
      fail "the data package is not Architecture: all"
    dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles | grep -qx /etc/mivara/server.ini ||
      fail "the server's settings are not a conffile"
    if command -v lintian >/dev/null; then
      lintian -E --pedantic -I --tag-display-limit 0 "$work"/package/*.deb >"$work/lintian.log" 2>&1
      if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian has errors or warnings"; fi
    fi
    for deb in "$game" "$server" "$work"/package/mivara-data_*.deb; do dpkg-deb -x "$deb" "$root"; done ;;
  *) fail "unknown mode $mode" ;;
esac

# What a desktop looks for.
expect=("$bin/mivara" "$bin/mivara-list"
        "$data/Skins/Mivara 800-600/skin.ini" "$data/media/fx0.wav" "$data/help/index.html"
        usr/share/applications/org.mivara.Mivara.desktop
        usr/share/metainfo/org.mivara.Mivara.metainfo.xml
        usr/share/icons/hicolor/scalable/apps/org.mivara.Mivara.svg)
for size in 16 22 24 32 48 64 128 256; do
  expect+=("usr/share/icons/hicolor/${size}x${size}/apps/org.mivara.Mivara.png")
done
for f in "${expect[@]}"; do [ -e "$root/$f" ] || fail "missing /$f"; done
# A distribution's packages carry their man pages compressed.
page=usr/share/man/man6/mivara.6
[ "$mode" = package ] && page=$page.gz
[ -e "$root/$page" ] || fail "missing /$page"
# The server's unit starts the installed program with the installed rooms.
unit="$root/lib/systemd/system/mivara-server.service"
[ -e "$unit" ] || fail "no systemd unit for mivara-server"
grep -qx "ExecStart=/$bin/mivara-server --no-console --config /etc/mivara/server.ini" "$unit" ||
  fail "the unit does not start the installed server: $(grep ExecStart "$unit")"
[ -e "$root/etc/mivara/server.ini" ] || fail "missing /etc/mivara/server.ini"

for program in mivara-server mivara-bot; do
  [ -e "$root/$bin/$program" ] && { ls "$root/usr/share/man/man6/$program.6"* >/dev/null 2>&1 || fail "no man page for $program"; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.mivara.Mivara.desktop" || fail "desktop file"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.mivara.Mivara.metainfo.xml" ||
    fail "metainfo"
fi
for page in "$root"/usr/share/man/man*/*; do
  man -l -Tutf8 "$page" >/dev/null 2>"$work/man.err" && ! grep -q . "$work/man.err" ||
    { cat "$work/man.err"; fail "man page $page"; }
done

# The installed programs answer.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
for program in mivara mivara-server mivara-bot mivara-list; do
  [ -x "$root/$bin/$program" ] || continue
  "$root/$bin/$program" --version >"$work/version" 2>&1 || fail "$program --version"
  grep -q '[0-9]' "$work/version" || fail "$program --version printed no version"
done
if [ -x "$root/$bin/mivara-bot" ]; then
  timeout 120 "$root/$bin/mivara-bot" --local 2 --rounds 1 --seed 3 >"$work/bot.log" 2>&1 ||
    { cat "$work/bot.log"; fail "a headless bot round"; }
fi

# The first frame, with every file the game opens written down.
command -v xvfb-run >/dev/null || skip "xvfb-run is missing"
command -v strace >/dev/null || skip "strace is missing"
export MIVARA_STATE_FILE="$work/state" SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
xvfb-run -a -s "-screen 0 1024x768x24" \
  strace -f -qq -e trace=%file -o "$work/files" "$root/$bin/mivara" >"$work/game.log" 2>&1 &
runner=$!
shown=""
for ((i = 0; i < 150; i++)); do
  grep -q '^dialogName=main-menu$' "$MIVARA_STATE_FILE" 2>/dev/null && { shown=1; break; }
  sleep 0.1
done
pkill -TERM -f "^$root/$bin/mivara" 2>/dev/null
wait "$runner" 2>/dev/null
[ -n "$shown" ] || { cat "$work/game.log"; fail "the installed game shows no main menu"; }
grep -q "${data#usr/}/Skins/Mivara 800-600/skin.ini\", O_RDONLY" "$work/files" ||
  fail "the installed game did not read the installed skin"
grep -q "${data#usr/}/media/" "$work/files" || fail "the installed game did not read its media"
if grep -F -e "$build" -e "$source" "$work/files" >"$work/strays"; then
  head -5 "$work/strays"; fail "the installed game looked into the build tree or the sources"
fi
echo "ok: $mode"
