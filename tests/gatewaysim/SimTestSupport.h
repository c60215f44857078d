/*
 * Runs a GatewayEngine over an in-process fleet, with a ComProtocolVer2 object playing the tool.
 * Frames the protocol object sends collect in a RecordingSender; TakeSent lifts out the last one
 * and Deliver hands it to the engine. StartFleet must run before Deliver, because it creates the
 * engine. The environment lambdas read nowMs, wallSeconds and randomCounter each time they are
 * called, so a test moves the clock simply by assigning those fields.
 */
#pragma once

#include "device/ComProtocolVer2.h"
#include "gatewaysim/GatewayEngine.h"
#include "support/RecordingSender.h"

#include <gtest/gtest.h>
#include <vector>

namespace quarnel::test {

// A fleet with a clock the test moves and a predictable "secure" source.
class SimFixture : public ::testing::Test
{
protected:
    void StartFleet(std::vector<SimGateway> fleet)
    {
        SimEnvironment env;
        env.monotonicMs = [this] { return nowMs; };
        env.wallSeconds = [this] { return wallSeconds; };
        // Each byte is the next value of randomCounter cut to 8 bits. A first call for 3 bytes
        // gives 1, 2, 3 and the next call goes on from 4, so every run sees the same bytes.
        env.secureRandom = [this](uint8_t* out, size_t length) {
            for (size_t i = 0; i < length; ++i) {
                out[i] = static_cast<uint8_t>(++randomCounter);
            }
        };
        engine = std::make_unique<GatewayEngine>(std::move(fleet), env);
        protocol.SetSender(&sender);
        protocol.SetAdapter(AdapterInfo{"192.0.2.1", "", "255.255.255.0", "test"});
    }
    DatagramOutcome Deliver(const std::vector<uint8_t>& frame)
    {
        return engine->HandleDatagram(frame.data(), frame.size());
    }
    DatagramOutcome DeliverSent() { return Deliver(TakeSent()); }

    // The frame the tool's protocol object sent last, to hand to the gateways; the record starts anew.
    std::vector<uint8_t> TakeSent()
    {
        EXPECT_FALSE(sender.sent.empty());
        std::vector<uint8_t> last = sender.sent.empty() ? std::vector<uint8_t>{} : sender.sent.back().bytes;
        sender.sent.clear();
        return last;
    }

    int64_t nowMs = 0;
    uint32_t wallSeconds = 1'700'000'000;
    uint32_t randomCounter = 0;
    std::unique_ptr<GatewayEngine> engine;
    RecordingSender sender;
    ComProtocolVer2 protocol;
};

// Reads a big-endian 16-bit command from bytes 4–5 when byte 1 is 0xF4, otherwise from bytes
// 10–11. A frame too short for the chosen position gives 0.
inline uint16_t FrameCommand(const std::vector<uint8_t>& frame)
{
    if (frame.size() > 5 && frame[1] == 0xF4) {
        return static_cast<uint16_t>(frame[4] << 8 | frame[5]);
    }
    return frame.size() > 11 ? static_cast<uint16_t>(frame[10] << 8 | frame[11]) : 0;
}

} // namespace quarnel::test
