// SPDX-License-Identifier: GPL-3.0-or-later
// A home gateway for the port-mapping tests, run inside the gateway's network namespace:
// a small UPnP Internet gateway device (SSDP answers, a device description and the
// WANIPConnection actions GetStatusInfo, GetExternalIPAddress, AddPortMapping and
// DeletePortMapping) and a NAT-PMP responder (public address and UDP/TCP map requests).
// Every mapping it grants becomes a real nftables DNAT entry, so a player outside reaches
// the host through it; leases run out as they would on a router.
//
//   test_gateway --lan ADDR --wan ADDR --wan-if IFNAME --table NAME
//                [--no-upnp] [--no-natpmp] [--max-lease SECONDS] [--permanent-only]
//
// It prints "ready" once listening, then one line per change: "map udp EXT CLIENT:INT
// LEASE upnp|natpmp", "unmap udp EXT", "expire udp EXT", "refuse ...". It ends, taking
// its nftables table with it, when its input closes or on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Turns UPnP SOAP calls and NAT-PMP datagrams into entries of two port tables, and mirrors them in
// nftables maps that a prerouting rule looks up. main parses the flags and hands them to
// Gateway::Run, which builds the nftables table, opens the sockets, prints "ready" and then loops
// on poll. SOAP requests run on the HTTP server's threads, while SSDP, NAT-PMP and expiry run on
// the loop's thread, so the tables and their mirror change under one mutex. Both protocols end in
// the same Add and Remove. The nftables table has to exist before the first request and is deleted
// after the HTTP thread has ended.
extern char** environ;

namespace {

constexpr const char* SSDP_GROUP = "239.255.255.250";
constexpr uint16_t SSDP_PORT = 1900;
constexpr uint16_t NATPMP_PORT = 5351;
// Used as the search target, the service type in the description and the namespace of SOAP
// responses; a client matches one against the other, so they share this constant.
constexpr const char* WANIP = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr const char* IGD = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
constexpr const char* UUID = "uuid:6d697661-7261-0000-0000-7465737467770";

struct Options {
    std::string lan, wan, wanIf, table;
    bool upnp = true, natpmp = true, permanentOnly = false;
    uint32_t maxLease = 0;  // 0: as asked
};

// What one external port leads to. The port itself is the key in the table, and expires counts for
// nothing while permanent is set.
struct Mapping {
    std::string client;
    uint16_t internalPort = 0;
    uint32_t lease = 0;
    std::chrono::steady_clock::time_point expires;
    bool permanent = true;
};

// Set by the SIGTERM handler and read by the loop in Run, which wakes at least four times a second
// to see it.
std::atomic<bool> quit{false};
std::mutex outMutex;

// Called from the loop and from HTTP threads, so the lock keeps lines whole. std::endl flushes,
// without which a parent reading a pipe would wait for a full buffer.
void Say(const std::string& line) {
    std::scoped_lock guard(outMutex);
    std::cout << line << std::endl;
}

// nft with its words as arguments: no shell between us and the rule.
bool Nft(const std::string& command, bool quiet = false) {
    std::vector<std::string> words{"nft"};
    std::istringstream in(command);
    // Splits on white space, so no single argument can contain a blank; nft joins its arguments
    // into one command again.
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete by now: growing it
    // later could move them.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Looks nft up in PATH. Failure comes back as the return value, and then there is no child to
    // wait for.
    const int spawned = posix_spawnp(&pid, "nft", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Gateway {
public:
    explicit Gateway(Options o) : opt(std::move(o)) {}

    // The order matters: the table holds the maps and the chain, and the rules name maps that must
    // already exist. The first failing step ends the chain of && and makes the whole set-up fail.
    bool SetUpNat() {
        // "add table" accepts a table that exists and would keep its old rules and entries, hence
        // the deletion first. On a fresh namespace there is nothing to delete, so the error is
        // kept quiet and the result ignored.
        Nft("delete table ip " + opt.table, true);  // left by an earlier run
        return Nft("add table ip " + opt.table) &&
               Nft("add map ip " + opt.table + " udp_forward { type inet_service : ipv4_addr . inet_service ; }") &&
               Nft("add map ip " + opt.table + " tcp_forward { type inet_service : ipv4_addr . inet_service ; }") &&
               Nft("add chain ip " + opt.table + " pre { type nat hook prerouting priority dstnat ; }") &&
               Nft("add rule ip " + opt.table + " pre iifname " + opt.wanIf +
                   " dnat ip to udp dport map @udp_forward") &&
               Nft("add rule ip " + opt.table + " pre iifname " + opt.wanIf +
                   " dnat ip to tcp dport map @tcp_forward");
    }
    // Deleting the table takes its maps, chain and rules along, so mappings still open need no
    // removal of their own.
    void TearDownNat() { Nft("delete table ip " + opt.table); }

    // ---- the mappings, under one lock ----

    enum class Added { Ok, Conflict, BadArgs };

    Added Add(const std::string& proto, uint16_t external, const std::string& client,
              uint16_t internal, uint32_t lease, const char* via) {
        // Port 0 is what Port() returns for unreadable text, so it is refused here. The protocol
        // is checked too because the choice below takes whatever is not "udp" for tcp.
        if (external == 0 || internal == 0 || (proto != "udp" && proto != "tcp")) return Added::BadArgs;
        std::scoped_lock guard(mutex);
        auto& table = proto == "udp" ? udp : tcp;
        auto it = table.find(external);
        if (it != table.end() && (it->second.client != client || it->second.internalPort != internal))
            return Added::Conflict;
        if (it != table.end()) RemoveElement(proto, external);
        Mapping m{client, internal, lease, {}, lease == 0};
        // A renewal counts from now: with a lease of 2 s renewed after 1 s, the end moves from
        // second 2 to second 3. Lease 0 gives a time already reached, which permanent makes
        // ExpireDue ignore.
        m.expires = std::chrono::steady_clock::now() + std::chrono::seconds(lease);
        table[external] = m;
        Nft("add element ip " + opt.table + " " + proto + "_forward { " + std::to_string(external) +
            " : " + client + " . " + std::to_string(internal) + " }");
        // Printed with the mutex still held, so the order of the lines is the order of the
        // changes.
        Say("map " + proto + " " + std::to_string(external) + " " + client + ":" +
            std::to_string(internal) + " " + std::to_string(lease) + " " + via);
        return Added::Ok;
    }

    // 0 = removed; otherwise a UPnP error number.
    int Remove(const std::string& proto, uint16_t external, const std::string& client) {
        std::scoped_lock guard(mutex);
        auto& table = proto == "udp" ? udp : tcp;
        auto it = table.find(external);
        if (it == table.end()) return 714;  // NoSuchEntryInArray
        if (it->second.client != client) return 606;  // Action not authorized
        table.erase(it);
        RemoveElement(proto, external);
        Say("unmap " + proto + " " + std::to_string(external));
        return 0;
    }

    // NAT-PMP deletes by the client's internal port.
    void RemoveInternal(const std::string& proto, const std::string& client, uint16_t internal) {
        // Collected first and removed afterwards: Remove erases from the map being walked here,
        // and it takes the same non-recursive mutex, so calling it inside the loop would deadlock.
        std::vector<uint16_t> gone;
        {
            std::scoped_lock guard(mutex);
            for (auto& [ext, m] : proto == "udp" ? udp : tcp)
                if (m.client == client && m.internalPort == internal) gone.push_back(ext);
        }
        for (uint16_t ext : gone) Remove(proto, ext, client);
    }

    // A free external port for a NAT-PMP request, the wanted one when it can be had.
    uint16_t FreePort(const std::string& proto, uint16_t wanted, const std::string& client, uint16_t internal) {
        std::scoped_lock guard(mutex);
        auto& table = proto == "udp" ? udp : tcp;
        // Counts upwards from the wanted port, or from 1024 when none is named: with 24680 held by
        // another client, 24681 is tried next. Ports below the start are not tried. The counter is
        // 32 bits wide because a 16-bit one would wrap from 65535 to 0 and never end the loop.
        for (uint32_t p = wanted ? wanted : 1024; p <= 65535; ++p) {
            auto it = table.find(static_cast<uint16_t>(p));
            // A port this client already holds for the same internal port counts as free, so a
            // renewal keeps its port.
            if (it == table.end() || (it->second.client == client && it->second.internalPort == internal))
                return static_cast<uint16_t>(p);
        }
        // No port left; 0 can stand for that because Add never stores port 0.
        return 0;
    }

    // Called once per pass of Run's loop, so an idle gateway notices an ended lease up to about
    // 250 ms late.
    void ExpireDue() {
        std::scoped_lock guard(mutex);
        const auto now = std::chrono::steady_clock::now();
        for (const char* proto : {"udp", "tcp"}) {
            auto& table = std::string(proto) == "udp" ? udp : tcp;
            for (auto it = table.begin(); it != table.end();) {
                if (!it->second.permanent && it->second.expires <= now) {
                    // The key is still needed for the nftables element and the printed line, so
                    // erasing comes last; erase then hands back the next entry to go on with.
                    RemoveElement(proto, it->first);
                    Say(std::string("expire ") + proto + " " + std::to_string(it->first));
                    it = table.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // With --max-lease 2, a request for 3600 gives 2, one for 1 stays 1, and 0, which would mean
    // permanent, also becomes 2. Without a limit the request passes unchanged.
    uint32_t GrantedLease(uint32_t asked) const {
        if (opt.maxLease == 0) return asked;
        return asked == 0 || asked > opt.maxLease ? opt.maxLease : asked;
    }

    // ---- UPnP ----

    static std::string Arg(const std::string& body, const std::string& name) {
        // A plain text search, not an XML parser: the tag must appear without prefix or
        // attributes. For NewExternalPort holding 24680 at the start of the body, the opening tag
        // takes 17 characters and the closing one is found at 22, so 22 - 0 - 17 leaves the 5
        // digits. A missing tag gives "".
        const std::string open = "<" + name + ">", close = "</" + name + ">";
        const size_t a = body.find(open);
        if (a == std::string::npos) return "";
        const size_t b = body.find(close, a);
        return b == std::string::npos ? "" : body.substr(a + open.size(), b - a - open.size());
    }

    // 0 means "not a port". Five digits at most keep std::stoul within range, and the comparison
    // then turns "70000" into 0 instead of letting the cast wrap it.
    static uint16_t Port(const std::string& text) {
        if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
        const unsigned long v = std::stoul(text);
        return v <= 65535 ? static_cast<uint16_t>(v) : 0;
    }

    // The body goes in as it is, without escaping, so callers pass finished XML.
    static std::string Envelope(const std::string& body) {
        return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
               body + "</s:Body></s:Envelope>\r\n";
    }

    static void Answer(httplib::Response& res, const std::string& action, const std::string& args) {
        res.set_content(Envelope("<u:" + action + "Response xmlns:u=\"" + WANIP + "\">" + args + "</u:" +
                                 action + "Response>"),
                        "text/xml; charset=\"utf-8\"");
    }

    // UPnP reports a failed action as HTTP 500 with a SOAP fault; the number that tells the client
    // why is the errorCode inside the detail.
    static void Fault(httplib::Response& res, int code, const std::string& text) {
        res.status = 500;
        res.set_content(Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                                 "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                                 std::to_string(code) + "</errorCode><errorDescription>" + text +
                                 "</errorDescription></UPnPError></detail></s:Fault>"),
                        "text/xml; charset=\"utf-8\"");
    }

    void Control(const httplib::Request& req, httplib::Response& res) {
        // The header reads like "urn:...:WANIPConnection:1#AddPortMapping", in quotes. They are
        // dropped and the part after '#' names the action; without a '#' the name is empty and
        // ends in error 401.
        std::string action = req.get_header_value("SOAPAction");
        action.erase(std::remove(action.begin(), action.end(), '"'), action.end());
        const size_t hash = action.find('#');
        action = hash == std::string::npos ? "" : action.substr(hash + 1);
        const std::string& body = req.body;
        if (action == "GetStatusInfo") {
            Answer(res, action,
                   "<NewConnectionStatus>Connected</NewConnectionStatus><NewLastConnectionError>ERROR_NONE"
                   "</NewLastConnectionError><NewUptime>1000</NewUptime>");
        } else if (action == "GetExternalIPAddress") {
            Answer(res, action, "<NewExternalIPAddress>" + opt.wan + "</NewExternalIPAddress>");
        } else if (action == "AddPortMapping") {
            std::string proto = Arg(body, "NewProtocol");
            // Clients write "UDP" or "TCP", while the tables, nftables map names and printed lines
            // use lower case. The cast is needed because std::tolower is undefined for negative
            // char values.
            for (char& c : proto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const uint16_t external = Port(Arg(body, "NewExternalPort"));
            const uint16_t internal = Port(Arg(body, "NewInternalPort"));
            const std::string client = Arg(body, "NewInternalClient");
            const std::string leaseText = Arg(body, "NewLeaseDuration");
            // A request without a lease counts as one for 0, a permanent mapping.
            const uint32_t lease = leaseText.empty() ? 0 : static_cast<uint32_t>(std::stoul(leaseText));
            // A host may map ports to itself alone, so the client named in the body must be the
            // address the request came from. The refusal is printed as well, which lets a test see
            // it.
            if (client != req.remote_addr) {
                Say("refuse upnp client " + client + " from " + req.remote_addr);
                return Fault(res, 606, "Action not authorized");
            }
            // Tests the lease as asked, before GrantedLease changes it. The client has to ask
            // again with 0 to get its mapping.
            if (opt.permanentOnly && lease != 0) return Fault(res, 725, "OnlyPermanentLeasesSupported");
            switch (Add(proto, external, client, internal, GrantedLease(lease), "upnp")) {
                case Added::Ok: return Answer(res, action, "");
                case Added::Conflict: return Fault(res, 718, "ConflictInMappingEntry");
                case Added::BadArgs: return Fault(res, 402, "Invalid Args");
            }
        } else if (action == "DeletePortMapping") {
            std::string proto = Arg(body, "NewProtocol");
            for (char& c : proto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The owner is taken from the connection, so a host removes its own mappings and gets
            // 606 for another's. An unreadable port becomes 0, which is never in the table, and
            // gives 714.
            const int r = Remove(proto, Port(Arg(body, "NewExternalPort")), req.remote_addr);
            if (r == 0) return Answer(res, action, "");
            return Fault(res, r, r == 714 ? "NoSuchEntryInArray" : "Action not authorized");
        } else {
            Fault(res, 401, "Invalid Action");
        }
    }

    std::string Description() const {
        // The connection service sits two devices below the root, the nesting clients walk through
        // to find its control URL. That URL must stay the path Run registers for Control. The
        // digits after UUID keep the three device names apart, and AnswerSearch repeats the root's
        // 1 in its USN.
        return std::string("<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                           "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                           "<deviceType>") + IGD + "</deviceType><friendlyName>Mivara test gateway</friendlyName>"
               "<manufacturer>Mivara</manufacturer><modelName>test gateway</modelName><UDN>" + UUID + "1</UDN>"
               "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
               "<friendlyName>WAN</friendlyName><UDN>" + UUID + "2</UDN>"
               "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1"
               "</serviceType><serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>"
               "<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL>"
               "<SCPDURL>/WANCfg.xml</SCPDURL></service></serviceList>"
               "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
               "<friendlyName>WAN connection</friendlyName><UDN>" + UUID + "3</UDN>"
               "<serviceList><service><serviceType>" + WANIP + "</serviceType>"
               "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><controlURL>/ctl/IPConn</controlURL>"
               "<eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList>"
               "</device></deviceList></device></deviceList></device></root>\r\n";
    }

    void AnswerSearch(int fd, const char* data, size_t size, const sockaddr_in& from, int httpPort) {
        const std::string request(data, size);
        // The multicast group also carries announcements from other devices; those are passed
        // over.
        if (request.rfind("M-SEARCH", 0) != 0) return;
        std::string st;
        std::istringstream lines(request);
        for (std::string line; std::getline(lines, line);) {
            // Header names are compared without regard to case. std::getline cuts at the line
            // feed, so the carriage return is still on the value and is trimmed below with the
            // blanks.
            if (line.size() >= 3 && strncasecmp(line.c_str(), "ST:", 3) == 0) {
                st = line.substr(3);
                st.erase(0, st.find_first_not_of(' '));
                while (!st.empty() && (st.back() == '\r' || st.back() == ' ')) st.pop_back();
            }
        }
        // A search for everything gets a single answer, as the gateway device. A target not
        // offered here gets none, which is how SSDP says no.
        if (st == "ssdp:all") st = IGD;
        if (st != IGD && st != WANIP && st != "upnp:rootdevice") return;
        // LOCATION carries the port the HTTP server was given at start, so the description can be
        // found although that port differs from run to run.
        const std::string answer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + st + "\r\nUSN: " +
                                   UUID + "1::" + st + "\r\nEXT:\r\nSERVER: Linux UPnP/1.1 MivaraTestGateway/1.0\r\n"
                                   "LOCATION: http://" + opt.lan + ":" + std::to_string(httpPort) +
                                   "/rootDesc.xml\r\n\r\n";
        sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }

    // ---- NAT-PMP ----

    void AnswerNatPmp(int fd, const uint8_t* d, size_t n, const sockaddr_in& from) {
        // Version and opcode are read below, so a shorter datagram is dropped without an answer.
        if (n < 2) return;
        uint8_t out[16] = {};
        // A reply carries the request's opcode plus 128: a UDP map request, 1, is answered with
        // 129.
        out[1] = static_cast<uint8_t>(128 + d[1]);
        // Seconds since the gateway started, in network byte order. A client that sees this count
        // fall back knows the gateway restarted and lost its mappings.
        const uint32_t epoch = htonl(static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()));
        std::memcpy(out + 4, &epoch, 4);
        auto result = [&](uint16_t r) { out[2] = static_cast<uint8_t>(r >> 8), out[3] = static_cast<uint8_t>(r); };
        // The header alone: version, opcode, result and seconds. Successful branches lengthen it.
        size_t size = 8;
        if (d[0] != 0) {
            result(1);  // unsupported version
        } else if (d[1] == 0 && n == 2) {
            in_addr wan{};
            inet_pton(AF_INET, opt.wan.c_str(), &wan);
            // inet_pton already yields network byte order, so the bytes are copied unswapped.
            std::memcpy(out + 8, &wan, 4);
            size = 12;
        } else if ((d[1] == 1 || d[1] == 2) && n == 12) {
            const std::string proto = d[1] == 1 ? "udp" : "tcp";
            // Ports arrive high byte first: 96 and 104 give 96 * 256 + 104 = 24680.
            const uint16_t internal = static_cast<uint16_t>(d[4] << 8 | d[5]);
            const uint16_t wanted = static_cast<uint16_t>(d[6] << 8 | d[7]);
            uint32_t lifetime = 0;
            std::memcpy(&lifetime, d + 8, 4);
            lifetime = ntohl(lifetime);
            char client[INET_ADDRSTRLEN] = {};
            // The request has no field for the client, so the mapping goes to the sender's
            // address.
            inet_ntop(AF_INET, &from.sin_addr, client, sizeof client);
            std::memcpy(out + 8, d + 4, 2);
            size = 16;
            // Lifetime 0 deletes here, whereas in UPnP it means permanent. It must be tested
            // before GrantedLease, which could turn it into the longest lease. What gets past this
            // test is never 0, so NAT-PMP mappings always have an end.
            if (lifetime == 0) {
                RemoveInternal(proto, client, internal);
            } else {
                lifetime = GrantedLease(lifetime);
                const uint16_t external = FreePort(proto, wanted, client, internal);
                // FreePort gives up the lock on return, so an HTTP thread may take the port before
                // Add runs. Add then answers Conflict, and the client is told there are no
                // resources.
                if (external == 0 || Add(proto, external, client, internal, lifetime, "natpmp") != Added::Ok) {
                    result(4);  // out of resources
                } else {
                    // The port and lifetime granted, which may differ from those asked; the client
                    // must advertise this port and renew within this time.
                    out[10] = static_cast<uint8_t>(external >> 8), out[11] = static_cast<uint8_t>(external);
                    const uint32_t l = htonl(lifetime);
                    std::memcpy(out + 12, &l, 4);
                }
            }
        } else {
            result(5);  // unsupported opcode
            size = 8;
        }
        sendto(fd, out, size, 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }

    int Run() {
        if (!SetUpNat()) {
            std::cerr << "test_gateway: nftables set-up failed\n";
            return 1;
        }
        httplib::Server http;
        int httpPort = 0;
        std::thread httpThread;
        int ssdp = -1, natpmp = -1;
        if (opt.upnp) {
            http.Get("/rootDesc.xml", [this](const httplib::Request&, httplib::Response& res) {
                res.set_content(Description(), "text/xml; charset=\"utf-8\"");
            });
            http.Post("/ctl/IPConn", [this](const httplib::Request& q, httplib::Response& r) { Control(q, r); });
            // Binding before the thread starts makes the port known for the search answers, and
            // the LAN address keeps the control URL off the WAN side.
            httpPort = http.bind_to_any_port(opt.lan);
            if (httpPort <= 0) return 1;
            httpThread = std::thread([&] { http.listen_after_bind(); });
            // Bound to all addresses because searches are sent to the group's address, which a
            // socket bound to the LAN address would not receive. The membership below is then
            // limited to the LAN interface.
            ssdp = UdpSocket("0.0.0.0", SSDP_PORT);
            ip_mreq group{};
            inet_pton(AF_INET, SSDP_GROUP, &group.imr_multiaddr);
            inet_pton(AF_INET, opt.lan.c_str(), &group.imr_interface);
            if (ssdp < 0 || setsockopt(ssdp, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) return 1;
        }
        if (opt.natpmp && (natpmp = UdpSocket(opt.lan, NATPMP_PORT)) < 0) return 1;
        // Whoever started the gateway waits for this line, so it comes after the sockets are bound
        // and the nftables rules are in place.
        Say("ready");
        while (!quit) {
            // A protocol switched off leaves its descriptor at -1, which poll skips with revents
            // 0.
            pollfd fds[3] = {{ssdp, POLLIN, 0}, {natpmp, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            // The timeout keeps expiry and quit going when no packet comes.
            poll(fds, 3, 250);
            uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (ssdp >= 0 && (fds[0].revents & POLLIN)) {
                const ssize_t n = recvfrom(ssdp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n > 0) AnswerSearch(ssdp, reinterpret_cast<char*>(buffer), static_cast<size_t>(n), from, httpPort);
            }
            // recvfrom writes the address length back, so it is set again before the second use.
            len = sizeof from;
            if (natpmp >= 0 && (fds[1].revents & POLLIN)) {
                const ssize_t n = recvfrom(natpmp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n > 0) AnswerNatPmp(natpmp, buffer, static_cast<size_t>(n), from);
            }
            // A closed pipe shows as POLLHUP and read then returns 0, which ends the loop.
            // Anything actually typed is read and thrown away, or poll would return at once again
            // and again.
            if (fds[2].revents & (POLLIN | POLLHUP)) {
                char c[256];
                if (read(STDIN_FILENO, c, sizeof c) <= 0) break;
            }
            ExpireDue();
        }
        if (opt.upnp) {
            // stop makes listen_after_bind return so the join can finish. Both come before
            // TearDownNat, so no SOAP request adds an element to a table already deleted.
            http.stop();
            httpThread.join();
        }
        TearDownNat();
        return 0;
    }

private:
    // Changes the nftables side alone; the caller holds the mutex and takes care of the entry in
    // udp or tcp.
    void RemoveElement(const std::string& proto, uint16_t external) {
        Nft("delete element ip " + opt.table + " " + proto + "_forward { " + std::to_string(external) + " }");
    }

    static int UdpSocket(const std::string& address, uint16_t port) {
        // Close-on-exec keeps the sockets out of the nft processes that Nft spawns.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Constant after construction, so HTTP threads read it without the lock.
    const Options opt;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Guards udp and tcp together with their nftables copies, so the two never change apart.
    std::mutex mutex;
    std::map<uint16_t, Mapping> udp, tcp;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it. At the end of the line it gives "",
        // which for the four required options is caught by the check below.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--lan") opt.lan = next();
        else if (a == "--wan") opt.wan = next();
        else if (a == "--wan-if") opt.wanIf = next();
        else if (a == "--table") opt.table = next();
        else if (a == "--no-upnp") opt.upnp = false;
        else if (a == "--no-natpmp") opt.natpmp = false;
        else if (a == "--permanent-only") opt.permanentOnly = true;
        else if (a == "--max-lease") opt.maxLease = static_cast<uint32_t>(std::stoul(next()));
    }
    if (opt.lan.empty() || opt.wan.empty() || opt.wanIf.empty() || opt.table.empty()) {
        std::cerr << "usage: test_gateway --lan ADDR --wan ADDR --wan-if IFNAME --table NAME [options]\n";
        return 2;
    }
    // The handler does no more than store to an atomic; the clean-up happens in Run after the
    // loop.
    signal(SIGTERM, [](int) { quit = true; });
    // If the reader of the output has gone, a write fails instead of killing the process, which
    // still reaches TearDownNat.
    signal(SIGPIPE, SIG_IGN);
    return Gateway(opt).Run();
}
