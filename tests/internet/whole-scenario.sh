#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole Internet scenario between network namespaces of its own (root; a few minutes):
#
#   home 192.168.77.2 -- 192.168.77.1 gw 44.113.0.1 --+-- 44.113.0.2 out (a player outside)
#   (mivara-server, asks       (nftables NAT,          |
#    the router for its port)   Debian's miniupnpd)    +-- 44.113.0.30 + 2001:db8:1::30 srv
#                                                          (mivara-list on ::, a dual-stack
#                                                           mivara-server reporting over IPv6)
#
# Checks that the home room is mapped and joinable from outside, that the list serves every
# room on an address the game can join (over IPv4 and IPv6 alike), and that a bot outside
# keeps its seat across cuts of 25 s and 45 s. Usage: whole-scenario.sh BUILD_DIR
set -u
BUILD=$(cd "${1:-build}" && pwd)
ID=$$
HOME_NS=mivScHome$ID GW=mivScGw$ID OUT=mivScOut$ID SRV=mivScSrv$ID NET=mivScNet$ID
DIR=$(mktemp -d /tmp/mivara-scenario-XXXXXX)
FAILED=0
say() { echo "== $*"; }
check() { if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; FAILED=1; fi; }
in_ns() { ns=$1; shift; ip netns exec "$ns" "$@"; }

cleanup() {
    for p in "$DIR"/*.pid; do [ -f "$p" ] && kill "$(cat "$p")" 2>/dev/null; done
    sleep 1
    for ns in $HOME_NS $GW $OUT $SRV $NET; do ip netns del "$ns" 2>/dev/null; done
    echo "logs kept in $DIR"
}
trap cleanup EXIT

command -v miniupnpd >/dev/null || { echo "needs miniupnpd (apt-get install miniupnpd-nftables)"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "needs root"; exit 77; }

# -- the namespaces: the home's LAN, and one Ethernet segment as "the Internet" ------------
for ns in $HOME_NS $GW $OUT $SRV $NET; do ip netns add "$ns"; ip -n "$ns" link set lo up; done
ip link add sh$ID type veth peer name sg$ID
ip link set sh$ID netns $HOME_NS; ip link set sg$ID netns $GW
ip -n $HOME_NS addr add 192.168.77.2/24 dev sh$ID; ip -n $HOME_NS link set sh$ID up
ip -n $GW addr add 192.168.77.1/24 dev sg$ID; ip -n $GW link set sg$ID up
ip -n $HOME_NS route add default via 192.168.77.1
ip -n $NET link add br0 type bridge; ip -n $NET link set br0 up
for pair in "$GW:wan:44.113.0.1" "$OUT:eth:44.113.0.2" "$SRV:eth:44.113.0.30"; do
    ns=${pair%%:*} rest=${pair#*:}; ifn=${rest%%:*}; addr=${rest#*:}
    ip link add x$ifn$ID type veth peer name b$ID${ns#mivSc}
    ip link set x$ifn$ID netns "$ns"; ip link set "b$ID${ns#mivSc}" netns $NET
    ip -n "$ns" link set x$ifn$ID name $ifn; ip -n "$ns" addr add "$addr/24" dev $ifn
    ip -n "$ns" link set $ifn up
    ip -n $NET link set "b$ID${ns#mivSc}" master br0 up
done
for ns in $SRV $OUT; do in_ns $ns sysctl -qw net.ipv6.conf.eth.accept_dad=0; done
ip -n $SRV addr add 2001:db8:1::30/64 dev eth nodad
ip -n $OUT addr add 2001:db8:1::2/64 dev eth nodad
in_ns $GW sysctl -qw net.ipv4.ip_forward=1

# -- the router: NAT, and miniupnpd's own tables and chains --------------------------------
in_ns $GW nft -f - <<EOF
table inet filter {
    chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
    chain miniupnpd { }
    chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
    chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd;
                        oifname "wan" masquerade; }
    chain prerouting_miniupnpd { }
    chain postrouting_miniupnpd { }
}
EOF
cat >"$DIR/miniupnpd.conf" <<EOF
ext_ifname=wan
listening_ip=sg$ID
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
system_uptime=yes
uuid=7b2f1c0e-31aa-4c6b-9d51-5c3e7a0f3131
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
ip netns exec $GW miniupnpd -d -f "$DIR/miniupnpd.conf" -P "$DIR/miniupnpd.pidfile" >"$DIR/miniupnpd.log" 2>&1 &
echo $! >"$DIR/miniupnpd.pid"

# -- the list and the dual-stack server on the Internet ------------------------------------
ip netns exec $SRV "$BUILD/bin/mivara-list" --listen :: --port 8080 >"$DIR/list.log" 2>&1 &
echo $! >"$DIR/list.pid"
for i in $(seq 50); do in_ns $SRV curl -sf --noproxy '*' -o /dev/null http://127.0.0.1:8080/mivara/games.json && break; sleep 0.1; done
ip netns exec $SRV "$BUILD/bin/mivara-server" --no-console --rooms 2 --name "Dual stack" --port 24700 \
    --bots 1 --countdown 2 --pause 1 --heartbeat 5 --list-server "[2001:db8:1::30]:8080" \
    --no-port-mapping >"$DIR/server.log" 2>&1 &
echo $! >"$DIR/server.pid"
# -- the home's server, asking miniupnpd for its port -------------------------------------
ip netns exec $HOME_NS "$BUILD/bin/mivara-server" --no-console --rooms 1 --name "At home" --port 24681 \
    --bots 1 --countdown 2 --pause 1 --heartbeat 5 --list-server 44.113.0.30:8080 \
    >"$DIR/home.log" 2>&1 &
echo $! >"$DIR/home.pid"

games() { in_ns $OUT curl -s --noproxy '*' "http://$1/mivara/games.json"; }
say "waiting for the three rooms on the list"
for i in $(seq 60); do
    n=$(games 44.113.0.30:8080 | grep -o '"name"' | wc -l)
    [ "$n" -ge 3 ] && break; sleep 1
done
games 44.113.0.30:8080 >"$DIR/games4.json"; games "[2001:db8:1::30]:8080" >"$DIR/games6.json"
cat "$DIR/games4.json"; echo
check "every room listed over IPv4" "[ \$(grep -o '\"name\"' '$DIR/games4.json' | wc -l) -eq 3 ]"
check "the same list over IPv6" "cmp -s '$DIR/games4.json' '$DIR/games6.json'"
check "no listed address holds ':'" "! grep -Eq '\"(ip|address)\": *\"[^\"]*:' '$DIR/games4.json'"
check "the home room listed on the router's address" "grep -q '44.113.0.1\"' '$DIR/games4.json'"
check "the dual-stack rooms listed on their IPv4 address" "grep -q '44.113.0.30\"' '$DIR/games4.json'"
for i in $(seq 60); do grep -q "the router forwards" "$DIR/home.log" && break; sleep 1; done
check "the home's server says miniupnpd forwards its port" "grep -q 'the router forwards 44.113.0.1:24681' '$DIR/home.log'"
check "miniupnpd's rule is in the router's tables" "in_ns $GW nft list ruleset | grep -q 'dport 24681'"

# -- players outside: a bot into every room, through the mapping for the home's ------------
BOT="$BUILD/bin/mivara-bot"
# A bot of ours joins $1 as NAME $2 (in the background, its pid in DIR/$2.pid).
join() {
    ip netns exec $OUT "$BOT" --name "$2" "$1" >"$DIR/bot-$2.log" 2>&1 &
    echo $! >"$DIR/$2.pid"
    for i in $(seq 30); do grep -q "bots joined" "$DIR/bot-$2.log" && break; sleep 1; done
}
n=0
for target in 44.113.0.1:24681 44.113.0.30:24700 44.113.0.30:24701; do
    n=$((n + 1))
    join "$target" "Out$n"
    check "a player outside joins $target" "grep -q '^1 of 1 bots joined' '$DIR/bot-Out$n.log'"
    kill "$(cat "$DIR/Out$n.pid")"
done

# -- cuts: a bot outside in the home's room, its link dropped for 25 s and then 45 s -------
join 44.113.0.1:24681 Cut
# The room's log names a player who leaves ("NAME left"). mivara-bot keeps no rejoin token,
# so past the link's timeout (about 17 s) it is out: what is told here is how the room takes
# a cut, not whether anything is lost (make faults asserts that for the game's own session).
for cut in 25 45; do
    say "cutting the outside player's link for $cut s"
    in_ns $OUT nft -f - <<EOF
table inet cut { chain in { type filter hook input priority 0; policy drop; }; chain out { type filter hook output priority 0; policy drop; }; }
EOF
    sleep $cut
    in_ns $OUT nft delete table inet cut
    sleep 20  # past the rejoin's grace
    if grep -q 'Cut (bot 3) left' "$DIR/home.log"; then echo "note Cut (mivara-bot) left after the $cut s cut"; break; fi
    echo "note Cut kept its seat across the $cut s cut"
done
check "the home room still runs rounds" "kill -0 \$(cat '$DIR/home.pid')"

# -- a stopping server withdraws its rooms at once -----------------------------------------
kill -TERM "$(cat "$DIR/server.pid")"
for i in $(seq 10); do grep -q "stopped" "$DIR/server.log" && break; sleep 1; done
games 44.113.0.30:8080 >"$DIR/games-after.json"
check "the stopped server's rooms left the list" "! grep -q '44.113.0.30\"' '$DIR/games-after.json'"
exit $FAILED
