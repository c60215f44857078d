#pragma once

#include "gatewaysim/SimGateway.h"

#include <cstdint>
#include <functional>
#include <QJsonObject>
#include <unordered_map>
#include <vector>

namespace quarnel {

// What a gateway needs from the world: a clock for uptime and log-in expiry, the seconds its
// session values count, and a cryptographically secure source for session keys.
struct SimEnvironment
{
    std::function<int64_t()> monotonicMs;
    std::function<uint32_t()> wallSeconds;
    std::function<void(uint8_t* out, size_t length)> secureRandom;

    static SimEnvironment System();
};

struct GatewayReply
{
    std::vector<uint8_t> frame;
    QJsonObject log; // what the reply says, decoded
};

struct DatagramOutcome
{
    QJsonObject received; // the request, decoded: command, addressee, verification, what was applied
    std::vector<GatewayReply> replies;
    bool changed = false; // some gateway's settings or secrets changed
};

// The fleet's behaviour: takes each received datagram, lets every gateway it is addressed to act
// on it and returns the answers. No sockets: the UDP server and the tests feed it bytes.
class GatewayEngine final
{
public:
    GatewayEngine(std::vector<SimGateway> fleet, SimEnvironment environment);

    // Any bytes at all: what cannot be understood is reported in `received` and not answered.
    DatagramOutcome HandleDatagram(const uint8_t* data, size_t length);

    const std::vector<SimGateway>& Fleet() const { return m_fleet; }
    SimGateway* FindGateway(const MacAddress& mac);
    const SimEnvironment& Environment() const { return m_env; }

    // How long a v1 log-in lasts after the last change.
    static constexpr int64_t kV1LoginMs = 20 * 60 * 1000;

private:
    void HandleV1(const uint8_t* data, size_t length, DatagramOutcome& out);
    void HandleV1Unicast(SimGateway& gateway, uint16_t command, const uint8_t* body, size_t bodyLength,
                         DatagramOutcome& out);
    void HandleV2(const uint8_t* data, size_t length, DatagramOutcome& out);
    void HandleV2Request(const MacAddress& destination, uint8_t request, DatagramOutcome& out);
    void HandleV2Secure(SimGateway& gateway, uint16_t command, const uint8_t* data, size_t length,
                        DatagramOutcome& out);
    bool ApplyParameterSet(SimGateway& gateway, const uint8_t* data, size_t length, QJsonObject& applied,
                           std::string* why);

    GatewayReply StatusReply(const SimGateway& gateway, int64_t nowMs) const;

    std::vector<SimGateway> m_fleet;
    SimEnvironment m_env;
    std::unordered_map<uint64_t, size_t> m_byMac;
};

// Lower-case colon-separated MAC text, as the log shows it.
QString MacLogText(const MacAddress& mac);

} // namespace quarnel
