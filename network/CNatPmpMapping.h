#pragma once
#include <natpmp.h>

#include <cstdint>
#include <string>

#include "IGatewayMapping.h"

// A port mapping through NAT-PMP (libnatpmp), asked of the default gateway. The public
// address question goes out first (BeginProbe) and its answer is read later (FinishProbe),
// so that it has the whole of the UPnP search's time to come back.
class CNatPmpMapping : public IGatewayMapping {
public:
    CNatPmpMapping() = default;
    ~CNatPmpMapping() override;
    CNatPmpMapping(const CNatPmpMapping&) = delete;
    CNatPmpMapping& operator=(const CNatPmpMapping&) = delete;

    void BeginProbe();
    // True when the gateway told us its public address before `deadlineMs` (steady clock).
    bool FinishProbe(uint64_t deadlineMs);

    bool Map(uint16_t port, uint32_t leaseSeconds) override;
    void Remove() override;
    std::string ExternalAddress() const override { return externalAddress; }
    uint16_t ExternalPort() const override { return externalPort; }
    uint32_t LeaseSeconds() const override { return lease; }
    const char* Name() const override { return "NAT-PMP"; }

    // How long a mapping request may wait for its answer.
    static constexpr uint32_t ANSWER_WAIT_MS = 2000;

private:
    // Reads the answer of the pending request; false when none came by the deadline.
    bool Await(uint64_t deadlineMs, natpmpresp_t& response);

    natpmp_t nat{};
    bool open = false;
    std::string externalAddress;
    uint16_t externalPort = 0;
    uint16_t internalPort = 0;
    uint32_t lease = 0;
};
