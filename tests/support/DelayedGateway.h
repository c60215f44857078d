#pragma once

// Gateways of both generations that answer the configuration requests a fixed time after each
// datagram, one answer per datagram, as a slow unit does: a v2 one draws a new session for each
// session request and takes a secure frame only under the last one, a v1 one keeps a password
// and a log-in (and its key). Each answer remembers which datagram it answers, so a test can tell whose
// answer an outcome came from.
#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "support/Frames.h"
#include "support/V2Session.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::test {

struct DelayedAnswer
{
    int64_t due = 0;
    std::vector<uint8_t> frame; // from its magic
    size_t answers = 0;         // the index of the datagram it answers
    uint16_t request = 0;       // that datagram's command
};

class DelayedGatewayBase
{
public:
    DelayedGatewayBase(const MacAddress& mac, int64_t delayMs) : m_mac(mac), m_delay(delayMs) {}

    const MacAddress& Mac() const { return m_mac; }
    // When the next answer is due, if any is on its way.
    std::optional<int64_t> NextDue() const
    {
        if (m_queue.empty()) {
            return std::nullopt;
        }
        return m_queue.front().due;
    }
    // The answer due first, if it is due by `now`.
    std::optional<DelayedAnswer> TakeDue(int64_t now)
    {
        if (m_queue.empty() || m_queue.front().due > now) {
            return std::nullopt;
        }
        DelayedAnswer answer = std::move(m_queue.front());
        m_queue.pop_front();
        return answer;
    }
    // Drops every answer still on its way (a lost datagram or a gateway gone quiet).
    void Silence() { m_queue.clear(); }
    // Every datagram received, oldest first.
    const std::vector<std::vector<uint8_t>>& Received() const { return m_received; }

protected:
    void Queue(int64_t now, std::vector<uint8_t> frame, uint16_t request)
    {
        m_queue.push_back({now + m_delay, std::move(frame), m_received.size() - 1, request});
    }
    void Keep(const std::vector<uint8_t>& datagram) { m_received.push_back(datagram); }

    MacAddress m_mac;
    int64_t m_delay;
    std::deque<DelayedAnswer> m_queue;
    std::vector<std::vector<uint8_t>> m_received;
};

class DelayedV2Gateway final : public DelayedGatewayBase
{
public:
    using DelayedGatewayBase::DelayedGatewayBase;

    // A datagram the tool sent, from its magic; datagrams for another gateway are not answered.
    void Receive(const std::vector<uint8_t>& datagram, int64_t now)
    {
        const SentFrame sent = Decode(datagram);
        if (sent.mac != m_mac) {
            return;
        }
        Keep(datagram);
        if (sent.command == V2_REQUEST) {
            ++m_sessions;
            m_value = kFirstValue + 7 * m_sessions;
            m_key = kFirstKey;
            m_key[0] = static_cast<uint8_t>(m_sessions);
            const std::array<uint8_t, 4> check{hash[16], hash[17], hash[18], hash[19]};
            Queue(now, WithMagic(SessionReply(m_mac, {check, 0, m_value, m_key})), sent.command);
            return;
        }
        bool ok = false;
        std::vector<uint8_t> data;
        if (m_sessions > 0) {
            const bool protectedNow = hash != std::array<uint8_t, 20>{};
            data = OpenSecure(datagram, protectedNow ? SLOT_PASSWORD : SLOT_SESSION,
                              protectedNow ? hash.data() : m_key.data(), m_value, ok);
        }
        if (ok && sent.command == V2_SET_PASSWORD && data.size() == hash.size()) {
            std::copy(data.begin(), data.end(), hash.begin());
            ++passwordsTaken;
        } else if (ok && sent.command == V2_SET_PARAMETERS) {
            ++parameterSetsTaken;
        }
        Queue(now, WithMagic(GatewayFrame(m_mac, ok ? V2_ACK : V2_NAK)), sent.command);
    }

    std::array<uint8_t, 20> hash{}; // all zero: no password
    int passwordsTaken = 0;
    int parameterSetsTaken = 0;

private:
    static constexpr uint32_t kFirstValue = 1'700'000'000;
    static constexpr std::array<uint8_t, 16> kFirstKey{9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8};

    static std::vector<uint8_t> WithMagic(const std::vector<uint8_t>& afterMagic)
    {
        // Joined, not inserted into the two-byte start: MinGW's -O3 takes that for an
        // out-of-bounds copy.
        return Join({{0xF3, 0xF5}, afterMagic});
    }

    int m_sessions = 0;
    uint32_t m_value = 0;
    std::array<uint8_t, 16> m_key{};
};

class DelayedV1Gateway final : public DelayedGatewayBase
{
public:
    using DelayedGatewayBase::DelayedGatewayBase;

    void Receive(const std::vector<uint8_t>& datagram, int64_t now)
    {
        const V1FrameView view = ReadV1Frame(datagram.data(), datagram.size());
        if (datagram.size() < 12 || view.mac != m_mac) {
            return;
        }
        Keep(datagram);
        const std::string first = Field(datagram, 13, 32);
        if (view.command == V1_PASSWORD && view.letter == V1_SUB_FETCH) {
            Answer(now, password.empty() || loggedIn ? 'G' : 'K', view.command);
        } else if (view.command == V1_PASSWORD && view.letter == 'L') {
            loggedIn = first == password;
            Answer(now, loggedIn ? 'G' : 'A', view.command);
        } else if (view.command == V1_PASSWORD && view.letter == 'N') {
            const bool right = first == password;
            if (right) {
                password = Field(datagram, 45, 32);
                ++passwordsTaken;
            }
            Answer(now, right ? 'G' : 'A', view.command);
        } else if (view.command == V1_KEY && view.letter == V1_SUB_FETCH) {
            if (first != password) {
                Answer(now, 'A', view.command);
            } else {
                Bytes data{'S'};
                data.insert(data.end(), key.begin(), key.end());
                data.resize(17, 0);
                Queue(now, V1Frame(V1_KEY_REPLY, m_mac, data), view.command);
            }
        } else if (view.command == V1_KEY && view.letter == 'N') {
            const bool right = first == password;
            if (right) {
                key = Field(datagram, 45, 16);
            }
            Answer(now, right ? 'G' : 'A', view.command);
        } else if (view.command == V1_SET_PARAMETERS) {
            if (!password.empty() && !loggedIn) {
                Answer(now, 'K', view.command);
            } else {
                ++parameterSetsTaken;
                Queue(now, V1StatusReply(m_mac, Field(datagram, 12, 32)), view.command);
            }
        }
    }

    std::string password;
    std::string key = "ABCDEFGHIJKLMNOP";
    bool loggedIn = false;
    int passwordsTaken = 0;
    int parameterSetsTaken = 0;

private:
    void Answer(int64_t now, char letter, uint16_t request)
    {
        Queue(now, V1Frame(V1_ANSWER, m_mac, {static_cast<uint8_t>(letter)}), request);
    }
    // A zero-ended text of at most `width` bytes at `offset`.
    static std::string Field(const std::vector<uint8_t>& datagram, size_t offset, size_t width)
    {
        std::string text;
        for (size_t i = offset; i < datagram.size() && i < offset + width && datagram[i] != 0; ++i) {
            text.push_back(static_cast<char>(datagram[i]));
        }
        return text;
    }
};

} // namespace quarnel::test
