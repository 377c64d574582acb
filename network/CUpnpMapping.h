#pragma once
#include <miniupnpc/miniupnpc.h>

#include <cstdint>
#include <string>

#include "IGatewayMapping.h"

// A port mapping through a UPnP Internet gateway device (libminiupnpc): found by an SSDP
// search, then asked over SOAP for its external address and the mapping.
class CUpnpMapping : public IGatewayMapping {
public:
    CUpnpMapping() = default;
    ~CUpnpMapping() override;
    CUpnpMapping(const CUpnpMapping&) = delete;
    CUpnpMapping& operator=(const CUpnpMapping&) = delete;

    // Searches the local network for `waitMs`; true when a gateway answered and told us its
    // external address.
    bool Discover(uint32_t waitMs);

    bool Map(uint16_t port, uint32_t leaseSeconds) override;
    void Remove() override;
    std::string ExternalAddress() const override { return externalAddress; }
    // Our own address on the gateway's network, once discovered ("" before).
    std::string LanAddress() const { return lanAddress; }
    uint16_t ExternalPort() const override { return externalPort; }
    uint32_t LeaseSeconds() const override { return lease; }
    const char* Name() const override { return "UPnP"; }

    // Another host holds the external port: try the next ones, this many.
    static constexpr int PORT_TRIES = 8;

private:
    int AddMapping(uint16_t external, uint16_t internal, uint32_t leaseSeconds);

    UPNPUrls urls{};
    IGDdatas data{};
    bool found = false;
    char lanAddress[64] = {};
    std::string externalAddress;
    uint16_t externalPort = 0;
    uint16_t internalPort = 0;
    uint32_t lease = 0;
};
