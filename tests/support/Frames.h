#pragma once

#include "device/MacAddress.h"
#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::test {

// An 80-byte v1 status reply of a type-2 unit.
inline Bytes V1StatusReply(const MacAddress& mac, const std::string& description, uint32_t uptime = 60,
                           uint32_t ip = 0xC0000264)
{
    Bytes frame(80, 0);
    frame[0] = 0xF3;
    frame[1] = 0xF4;
    frame[3] = 68;
    frame[4] = 0x05;
    frame[5] = 0x62;
    for (size_t i = 0; i < 6; ++i) {
        frame[6 + i] = mac[i];
    }
    uint8_t* s = frame.data() + 12;
    s[0] = 2;
    s[1] = 0x00;
    s[2] = 0x7B; // product 123
    s[3] = 3;
    s[4] = 0x15;
    s[5] = 0x20;
    s[6] = 0x03;
    s[7] = 0x01;
    s[8] = 0x22;
    for (size_t i = 0; i < 6; ++i) {
        s[9 + i] = mac[i];
    }
    for (int i = 0; i < 4; ++i) {
        s[15 + i] = static_cast<uint8_t>(ip >> (24 - 8 * i));
        s[19 + i] = i < 3 ? 0xFF : 0x00;
    }
    for (size_t i = 0; i < description.size() && i < 31; ++i) {
        s[27 + i] = static_cast<uint8_t>(description[i]);
    }
    s[59] = 0x1C;
    s[60] = 0x2B;
    s[61] = 1;
    for (int i = 0; i < 4; ++i) {
        s[62 + i] = static_cast<uint8_t>(uptime >> (24 - 8 * i));
    }
    return frame;
}

// A v2 status reply (magic included): header, identity block "PIC" 135 2.0 2017-04-24, and the
// description, MAC, current IPv4 and variant elements.
inline Bytes V2StatusReply(const MacAddress& mac, const std::string& description, uint8_t variant = 0)
{
    Bytes payload = {'P', 'I', 'C', 0x01, 0x35, 0x02, 0x00, 0x20, 0x17, 0x04, 0x24};
    payload.push_back(1);
    payload.push_back(static_cast<uint8_t>(description.size()));
    payload.insert(payload.end(), description.begin(), description.end());
    payload.insert(payload.end(), {6, 6});
    payload.insert(payload.end(), mac.begin(), mac.end());
    payload.insert(payload.end(), {9, 12, 192, 0, 2, 107, 255, 255, 255, 0, 192, 0, 2, 99});
    if (variant != 0) {
        payload.insert(payload.end(), {21, 2, 0, variant});
    }
    Bytes frame = {0xF3, 0xF5, 0x02, 0x06};
    frame.insert(frame.end(), mac.begin(), mac.end());
    frame.insert(frame.end(), {0x11, 0x40, static_cast<uint8_t>(payload.size() >> 8),
                               static_cast<uint8_t>(payload.size() & 0xFF)});
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// A v1 frame with any command and data (the receivers ignore its length field).
inline Bytes V1Frame(uint16_t command, const MacAddress& mac, const Bytes& data = {})
{
    // Joined, not inserted into the six-byte start: MinGW's -O3 takes that insert for an
    // out-of-bounds copy.
    return Join({{0xF3, 0xF4, static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size()),
                  static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command)},
                 Bytes(mac.begin(), mac.end()),
                 data});
}

// A v2 frame with any command: header and payload.
inline Bytes V2Frame(uint16_t command, const MacAddress& mac, const Bytes& payload = {})
{
    Bytes frame = {0xF3, 0xF5, 0x02, 0x06};
    frame.insert(frame.end(), mac.begin(), mac.end());
    frame.insert(frame.end(),
                 {static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command),
                  static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())});
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

} // namespace quarnel::test
