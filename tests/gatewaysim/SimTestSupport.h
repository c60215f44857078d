#pragma once

#include "device/ComProtocolVer2.h"
#include "device/DatagramSender.h"
#include "gatewaysim/GatewayEngine.h"

#include <gtest/gtest.h>
#include <vector>

namespace quarnel::test {

// Records what the tool's protocol object sends, so each frame can be handed to the gateways.
class CapturingSender final : public DatagramSender
{
public:
    bool SendBroadcast(const AdapterInfo&, const uint8_t* data, size_t length) override
    {
        sent.emplace_back(data, data + length);
        return true;
    }
    std::vector<uint8_t> Take()
    {
        EXPECT_FALSE(sent.empty());
        std::vector<uint8_t> last = sent.empty() ? std::vector<uint8_t>{} : sent.back();
        sent.clear();
        return last;
    }
    std::vector<std::vector<uint8_t>> sent;
};

// A fleet with a clock the test moves and a predictable "secure" source.
class SimFixture : public ::testing::Test
{
protected:
    void StartFleet(std::vector<SimGateway> fleet)
    {
        SimEnvironment env;
        env.monotonicMs = [this] { return nowMs; };
        env.wallSeconds = [this] { return wallSeconds; };
        env.secureRandom = [this](uint8_t* out, size_t length) {
            for (size_t i = 0; i < length; ++i) {
                out[i] = static_cast<uint8_t>(++randomCounter);
            }
        };
        engine = std::make_unique<GatewayEngine>(std::move(fleet), env);
        protocol.SetSender(&sender);
        protocol.SetAdapter(AdapterInfo{"192.0.2.1", "", "255.255.255.0", "test"});
        protocol.SetClock([this] { return static_cast<int64_t>(wallSeconds); });
    }
    DatagramOutcome Deliver(const std::vector<uint8_t>& frame)
    {
        return engine->HandleDatagram(frame.data(), frame.size());
    }
    DatagramOutcome DeliverSent() { return Deliver(sender.Take()); }

    int64_t nowMs = 0;
    uint32_t wallSeconds = 1'700'000'000;
    uint32_t randomCounter = 0;
    std::unique_ptr<GatewayEngine> engine;
    CapturingSender sender;
    ComProtocolVer2 protocol;
};

inline uint16_t FrameCommand(const std::vector<uint8_t>& frame)
{
    if (frame.size() > 5 && frame[1] == 0xF4) {
        return static_cast<uint16_t>(frame[4] << 8 | frame[5]);
    }
    return frame.size() > 11 ? static_cast<uint16_t>(frame[10] << 8 | frame[11]) : 0;
}

} // namespace quarnel::test
