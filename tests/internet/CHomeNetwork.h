#pragma once
#include <functional>
#include <string>

// Three network namespaces as a player's home sees the Internet:
//
//   home  192.168.77.2 --- 192.168.77.1  gateway  203.0.113.1 --- 203.0.113.2  outside
//                          (LAN side)               (WAN side)
//
// The gateway forwards and masquerades what leaves the home; the outside has no route into
// the home, so it reaches a host there only through a port mapped on the gateway. Names
// carry the process id, so tests running at once each have their own. Needs root.
class CHomeNetwork {
public:
    static constexpr const char* HOME_ADDRESS = "192.168.77.2";
    static constexpr const char* LAN_ADDRESS = "192.168.77.1";
    // An address of the Internet's (documentation) range: a gateway there is not behind another.
    static constexpr const char* WAN_ADDRESS = "203.0.113.1";
    static constexpr const char* OUTSIDE_ADDRESS = "203.0.113.2";

    CHomeNetwork();
    ~CHomeNetwork();
    CHomeNetwork(const CHomeNetwork&) = delete;
    CHomeNetwork& operator=(const CHomeNetwork&) = delete;

    // Why the tests cannot run here ("" when they can): not root, no ip or nft.
    static std::string Unavailable();

    bool Ready() const { return ready; }
    // Runs `f` on a thread inside namespace `ns`; threads it starts stay there.
    static void RunIn(const std::string& ns, const std::function<void()>& f);
    // "ip netns exec NS" as the words before a command.
    static std::string Exec(const std::string& ns) { return "ip netns exec " + ns; }
    // A command run through the shell in namespace `ns`; true on exit status 0.
    static bool Run(const std::string& ns, const std::string& command);

    std::string home, gateway, outside;
    std::string wanInterface;  // the gateway's side towards the outside

private:
    bool ready = false;
};
