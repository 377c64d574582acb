#pragma once
#include <cstdint>
#include <string>

// One way of asking a gateway to forward a port (UPnP IGD, NAT-PMP), once the gateway has
// been found. Used from the port mapper's thread only.
class IGatewayMapping {
public:
    virtual ~IGatewayMapping() = default;
    // Maps (or renews) UDP `port`; true when the gateway forwards it.
    virtual bool Map(uint16_t port, uint32_t leaseSeconds) = 0;
    // Takes the mapping down again (nothing when none was made).
    virtual void Remove() = 0;
    virtual std::string ExternalAddress() const = 0;
    virtual uint16_t ExternalPort() const = 0;
    // What the gateway granted; 0 = until removed.
    virtual uint32_t LeaseSeconds() const = 0;
    virtual const char* Name() const = 0;
};
