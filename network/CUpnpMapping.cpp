#include "CUpnpMapping.h"

#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <string>

namespace {

constexpr const char* PROTOCOL = "UDP";
constexpr const char* DESCRIPTION = "Mivara";
// UPnP's own error numbers that change what we ask next.
constexpr int CONFLICT_IN_MAPPING_ENTRY = 718;
constexpr int ONLY_PERMANENT_LEASES = 725;

}  // namespace

CUpnpMapping::~CUpnpMapping() {
    if (found) FreeUPNPUrls(&urls);
}

bool CUpnpMapping::Discover(uint32_t waitMs) {
    // Every kind of gateway is asked at once and the answers gathered in one wait, so an
    // empty network costs waitMs and not one wait per kind.
    const char* const kinds[] = {
        "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
        "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
        "urn:schemas-upnp-org:service:WANIPConnection:1",
        "urn:schemas-upnp-org:service:WANIPConnection:2",
        "urn:schemas-upnp-org:service:WANPPPConnection:1",
        nullptr,
    };
    int error = 0;
    UPNPDev* devices = upnpDiscoverDevices(kinds, static_cast<int>(waitMs), nullptr, nullptr,
                                           UPNP_LOCAL_PORT_ANY, 0, 2, &error, 1);
    if (!devices) return false;
    const int kind = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
    freeUPNPDevlist(devices);
    if (kind == 0) return false;
    found = true;
    // 1: connected; 2: a gateway that says it is not (it may still forward on its own
    // network); 3: some other UPnP device, of no use here.
    if (kind != 1 && kind != 2) return false;
    char address[40] = {};
    if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, address) != UPNPCOMMAND_SUCCESS ||
        address[0] == '\0')
        return false;
    externalAddress = address;
    return true;
}

int CUpnpMapping::AddMapping(uint16_t external, uint16_t internal, uint32_t leaseSeconds) {
    const std::string ext = std::to_string(external);
    const std::string in = std::to_string(internal);
    const std::string duration = std::to_string(leaseSeconds);
    return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, ext.c_str(), in.c_str(),
                               lanAddress, DESCRIPTION, PROTOCOL, nullptr, duration.c_str());
}

bool CUpnpMapping::Map(uint16_t port, uint32_t leaseSeconds) {
    if (!found || externalAddress.empty()) return false;
    if (externalPort != 0 && internalPort == port) {
        // A renewal: the same entry again refreshes its lease.
        return AddMapping(externalPort, port, lease) == UPNPCOMMAND_SUCCESS;
    }
    internalPort = port;
    lease = leaseSeconds;
    for (int i = 0; i < PORT_TRIES; ++i) {
        const uint32_t wanted = static_cast<uint32_t>(port) + static_cast<uint32_t>(i);
        if (wanted > 65535) break;
        int r = AddMapping(static_cast<uint16_t>(wanted), port, lease);
        if (r == ONLY_PERMANENT_LEASES && lease != 0) {
            lease = 0;  // removed by Remove(), then
            r = AddMapping(static_cast<uint16_t>(wanted), port, lease);
        }
        if (r == UPNPCOMMAND_SUCCESS) {
            externalPort = static_cast<uint16_t>(wanted);
            return true;
        }
        if (r != CONFLICT_IN_MAPPING_ENTRY) return false;
    }
    return false;
}

void CUpnpMapping::Remove() {
    if (externalPort == 0) return;
    const std::string ext = std::to_string(externalPort);
    UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, ext.c_str(), PROTOCOL, nullptr);
    externalPort = 0;
}
