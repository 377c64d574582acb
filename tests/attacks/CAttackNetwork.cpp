// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAttackNetwork.h"

#include <unistd.h>

#include <cstdlib>

#include "CHomeNetwork.h"

namespace {
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
}  // namespace

CAttackNetwork::CAttackNetwork(int count) {
    const std::string id = std::to_string(getpid());
    server = "mivAtkS" + id;
    if (!Shell("ip netns add " + server) || !Shell("ip -n " + server + " link set lo up")) return;
    for (int k = 0; k < count; ++k) {
        const std::string ns = "mivAtk" + std::to_string(k) + "x" + id;
        const std::string near = ServerInterface(k);
        const std::string far = SideInterface(k);
        sides.push_back(ns);
        const std::vector<std::string> steps = {
            "ip netns add " + ns,
            "ip -n " + ns + " link set lo up",
            "ip link add " + near + " type veth peer name " + far,
            "ip link set " + near + " netns " + server,
            "ip link set " + far + " netns " + ns,
            "ip -n " + server + " addr add " + ServerAddress(k) + "/24 dev " + near,
            "ip -n " + ns + " addr add " + SideAddress(k) + "/24 dev " + far,
            "ip -n " + server + " link set " + near + " up",
            "ip -n " + ns + " link set " + far + " up",
        };
        for (const std::string& s : steps)
            if (!Shell(s)) return;
    }
    // Answers to forged sources leave towards side 1 and die there.
    ready = count > 1 && Shell("ip -n " + server + " route add default via " + SideAddress(1)) &&
            CHomeNetwork::Run(server, "for f in /proc/sys/net/ipv4/conf/*/rp_filter; do echo 0 > $f; done");
}

CAttackNetwork::~CAttackNetwork() {
    for (const std::string& ns : sides) Shell("ip netns del " + ns);
    Shell("ip netns del " + server);
}

std::string CAttackNetwork::ServerInterface(int k) {
    return "mas" + std::to_string(k) + "x" + std::to_string(getpid());
}

std::string CAttackNetwork::SideInterface(int k) {
    return "mac" + std::to_string(k) + "x" + std::to_string(getpid());
}

bool CAttackNetwork::AddAddress(int k, int n) {
    return Shell("ip -n " + sides[static_cast<size_t>(k)] + " addr add 10.80." + std::to_string(k) + "." +
                 std::to_string(n) + "/24 dev " + SideInterface(k));
}
