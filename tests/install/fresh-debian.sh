#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A packager's check on a fresh Debian 12 minbase root (root only; needs debootstrap and the
# Debian mirror, so it is a maintainer's run, not part of make test):
#   tests/install/fresh-debian.sh [ROOT]   (default /var/tmp/mivara-debian12, made when missing)
# In that root it installs the build dependencies from debian/control, builds the three
# packages with dpkg-buildpackage -us -uc, runs lintian -E --pedantic -I on them, checks that
# the server package alone pulls no display or sound library, installs the game, shows its
# first frame under Xvfb reading its data from /usr/share/games/mivara, plays a headless bot
# round, runs the server as its unit would (recording into /var/lib/mivara), and purges everything, checking nothing stays behind.
set -euo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
root="${1:-/var/tmp/mivara-debian12}"
mirror="${MIVARA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
say() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot)"

# ROOT.base is the minbase system as debootstrap made it and is never changed; the packages
# are built in ROOT (a copy of it that keeps its build dependencies from run to run) and
# installed in ROOT.player, a new copy each run, where no build dependency hides what they
# pull in.
base="$root.base" player="$root.player"
mounts() { for r in "$root" "$player"; do for fs in proc sys dev dev/pts; do
  mountpoint -q "$r/$fs" || mount --bind "/$fs" "$r/$fs"; done; done; }
unmounts() { for r in "$root" "$player"; do for fs in dev/pts dev sys proc; do
  umount -l "$r/$fs" 2>/dev/null || true; done; done; }
unmounts  # a run cut short may have left them; never remove a folder with /dev bound in it
if [ ! -x "$base/usr/bin/apt-get" ]; then
  say "debootstrap --variant=minbase bookworm $base"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >/dev/null
fi
[ -x "$root/usr/bin/apt-get" ] || cp -a "$base" "$root"
rm -rf "$player" && cp -a "$base" "$player"
mounts; trap unmounts EXIT
in_root() { run_in "$root" "$1"; }
in_player() { run_in "$player" "$1"; }
run_in() { chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$2"; }

say "the sources, as a distribution gets them"
rm -rf "$root/src" && mkdir -p "$root/src/mivara"
git -C "$source" archive HEAD | tar -C "$root/src/mivara" -xf -

say "build dependencies from debian/control"
in_root 'apt-get update -qq && cd /src/mivara &&
  apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null'

say "dpkg-buildpackage -us -uc"
in_root 'cd /src/mivara && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc \
  >/src/build.log 2>&1 || { tail -30 /src/build.log; exit 1; }; ls /src/*.deb'

say "lintian -E --pedantic -I"
in_root 'apt-get install -y -qq --no-install-recommends lintian >/dev/null
  lintian -E --pedantic -I /src/*.changes | tee /src/lintian.log
  ! grep -E "^(E|W):" /src/lintian.log' || fail "lintian reports errors or warnings"

mkdir -p "$player/src" && cp "$root"/src/*.deb "$player/src/"
say "the server package alone, on a root that has only the base system"
in_player 'apt-get update -qq && apt-get install -s ./src/mivara-server_*.deb 2>/dev/null | sed -n "s/^Inst \([^ ]*\).*/\1/p" \
  >/src/server-pulls.txt; cat /src/server-pulls.txt | tr "\n" " "; echo
  ! grep -E -i "sdl|x11|xcb|wayland|pulse|asound|openmpt" /src/server-pulls.txt' ||
  fail "the server package pulls a display or sound library"

say "the game installed, its first frame under Xvfb"
in_player 'touch /src/before-install; sleep 1
  apt-get install -y -qq --no-install-recommends /src/mivara_*.deb /src/mivara-data_*.deb \
    /src/mivara-server_*.deb xvfb xauth x11-apps strace >/dev/null
  /usr/games/mivara --version
  mkdir -p /tmp/player && cd /tmp && HOME=/tmp/player xvfb-run -a -s "-screen 0 800x600x24" sh -c "
    strace -f -e trace=openat -o /src/first-frame.trace timeout 12 /usr/games/mivara >/src/game.log 2>&1 &
    sleep 8; xwd -root -silent >/src/first-frame.xwd; wait" || true
  grep -q "share/games/mivara/Skins/.*skin.ini\", O_RDONLY[^)]*) = [0-9]" /src/first-frame.trace
  ! grep -E "\"/src/" /src/first-frame.trace | grep -v ENOENT' ||
  fail "the installed game did not read its data from /usr/share/games/mivara"

say "the server as its unit runs it: a user of its own, rounds recorded in /var/lib/mivara/replays"
# No systemd runs in a chroot: what the unit gives the server (a user of its own and
# StateDirectory=mivara) is made by hand. Private rooms and no port mapping: nothing leaves
# the machine.
in_player 'sed "s|^; record = |record = |" /etc/mivara/server.ini >/src/server-record.ini
  install -d -o nobody -g nogroup -m 0755 /var/lib/mivara
  setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/games/mivara-server --no-console \
    --config /src/server-record.ini --private --no-port-mapping --port 24791 --countdown 1 \
    --sudden-death 5 >/src/server.log 2>&1 & server=$!
  for i in $(seq 300); do ls /var/lib/mivara/replays/*.mivreplay >/dev/null 2>&1 && break; sleep 1; done
  kill $server; wait $server || true; head -4 /src/server.log
  ls -l /var/lib/mivara/replays; ls /var/lib/mivara/replays/*.mivreplay >/dev/null
  timeout 300 /usr/games/mivara-bot --local 2 --rounds 1 --seed 1 | tail -2' ||
  fail "the installed server recorded no round, or the bots did not play"

say "purge"
in_player 'apt-get purge -y -qq mivara mivara-data mivara-server >/dev/null
  find /usr /etc /var/lib -newer /src/before-install -path "*mivara*" | tee /src/left.txt
  [ ! -s /src/left.txt ]' || fail "purge left files behind"
say "all checks passed (built in $root, played in $player; first frame: $player/src/first-frame.xwd)"
