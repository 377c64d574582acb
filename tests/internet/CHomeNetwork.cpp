/*
 * Builds a small home network out of Linux network namespaces by running ip and nft commands, and
 * takes it down again on destruction. Callers ask Unavailable() before relying on it and Ready()
 * after construction, then use RunIn for code or Run for shell commands inside one namespace.
 */
#include "CHomeNetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

CHomeNetwork::CHomeNetwork() {
    const std::string id = std::to_string(getpid());
    home = "mivHome" + id;
    gateway = "mivGw" + id;
    outside = "mivOut" + id;
    // Linux limits interface names to 15 characters, so these prefixes are kept short to leave
    // room for the process id.
    const std::string lanHome = "mlh" + id, lanGw = "mlg" + id;
    wanInterface = "mwg" + id;
    const std::string wanOut = "mwo" + id;
    // The order matters: a link is moved before it gets its address, because moving it drops
    // addresses, and the default route needs its link up.
    const std::vector<std::string> steps = {
        "ip netns add " + home,
        "ip netns add " + gateway,
        "ip netns add " + outside,
        "ip link add " + lanHome + " type veth peer name " + lanGw,
        "ip link add " + wanInterface + " type veth peer name " + wanOut,
        "ip link set " + lanHome + " netns " + home,
        "ip link set " + lanGw + " netns " + gateway,
        "ip link set " + wanInterface + " netns " + gateway,
        "ip link set " + wanOut + " netns " + outside,
        "ip -n " + home + " addr add " + HOME_ADDRESS + "/24 dev " + lanHome,
        "ip -n " + gateway + " addr add " + LAN_ADDRESS + "/24 dev " + lanGw,
        "ip -n " + gateway + " addr add " + WAN_ADDRESS + "/24 dev " + wanInterface,
        "ip -n " + outside + " addr add " + OUTSIDE_ADDRESS + "/24 dev " + wanOut,
        "ip -n " + home + " link set lo up",
        "ip -n " + gateway + " link set lo up",
        "ip -n " + outside + " link set lo up",
        "ip -n " + home + " link set " + lanHome + " up",
        "ip -n " + gateway + " link set " + lanGw + " up",
        "ip -n " + gateway + " link set " + wanInterface + " up",
        "ip -n " + outside + " link set " + wanOut + " up",
        "ip -n " + home + " route add default via " + LAN_ADDRESS,
        Exec(gateway) + " sysctl -qw net.ipv4.ip_forward=1",
        Exec(gateway) + " nft add table ip home_nat",
        Exec(gateway) + " nft add chain ip home_nat post '{ type nat hook postrouting priority srcnat ; }'",
        Exec(gateway) + " nft add rule ip home_nat post oifname " + wanInterface + " masquerade",
    };
    // The first failing step ends the setup with `ready` still false; the destructor removes
    // whatever was made.
    for (const auto& s : steps)
        if (std::system((s + " >/dev/null 2>&1").c_str()) != 0) return;
    ready = true;
}

CHomeNetwork::~CHomeNetwork() {
    for (const std::string& ns : {home, gateway, outside})
        (void)!std::system(("ip netns del " + ns + " 2>/dev/null").c_str());
}

std::string CHomeNetwork::Unavailable() {
    if (geteuid() != 0) return "needs root for network namespaces";
    if (std::system("command -v ip >/dev/null 2>&1 && command -v nft >/dev/null 2>&1") != 0)
        return "needs iproute2 and nftables";
    return "";
}

void CHomeNetwork::RunIn(const std::string& ns, const std::function<void()>& f) {
    bool entered = false;
    // setns changes only the calling thread, so a thread of its own leaves the caller's namespace
    // alone.
    std::thread t([&] {
        const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        entered = setns(fd, CLONE_NEWNET) == 0;
        close(fd);
        if (entered) f();
    });
    t.join();
    if (!entered) std::abort();  // running in the wrong namespace would test nothing
}

// The command is put in single quotes and so must not contain any itself.
bool CHomeNetwork::Run(const std::string& ns, const std::string& command) {
    return std::system((Exec(ns) + " sh -c '" + command + "' >/dev/null 2>&1").c_str()) == 0;
}
