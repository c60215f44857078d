#include "device/net/WinDatagramReader.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <ws2tcpip.h>

namespace quarnel {
namespace {

constexpr size_t BUFFER_SIZE = 1500;

// A receiving socket on the loopback address and a socket that sends to it. With the parameter
// set, the receiving socket also asks for each datagram's hop limit, as every UDP socket Qt opens
// does: the arrival adapter must still be told.
class WinDatagramReaderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        WSADATA data{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
        m_receiver = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        m_sender = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        ASSERT_NE(m_receiver, INVALID_SOCKET);
        ASSERT_NE(m_sender, INVALID_SOCKET);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_receiver, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address), 0);
        int length = sizeof m_address;
        ASSERT_EQ(::getsockname(m_receiver, reinterpret_cast<sockaddr*>(&m_address), &length), 0);
        if (GetParam()) {
            const DWORD on = 1;
            ASSERT_EQ(::setsockopt(m_receiver, IPPROTO_IP, IP_HOPLIMIT, reinterpret_cast<const char*>(&on),
                                   sizeof on),
                      0);
        }
        AskForArrivalAdapter(m_receiver);
    }

    void TearDown() override
    {
        ::closesocket(m_sender);
        ::closesocket(m_receiver);
        ::WSACleanup();
    }

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(::sendto(m_sender, bytes.data(), static_cast<int>(bytes.size()), 0,
                           reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address),
                  static_cast<int>(bytes.size()));
    }

    // Waits and reads until `count` datagrams are in, or a few seconds have passed; `adapters`
    // gets the adapter each one arrived on.
    std::vector<std::string> Receive(size_t count, std::vector<uint32_t>* adapters = nullptr)
    {
        std::vector<std::string> received;
        std::atomic<bool> stop{false};
        char buffer[BUFFER_SIZE];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (!WaitForDatagram(m_receiver, stop)) {
                break;
            }
            uint32_t adapter = 0;
            for (std::ptrdiff_t read; (read = ReadWaitingDatagram(m_receiver, buffer, sizeof buffer, &adapter)) >= 0;) {
                received.emplace_back(buffer, static_cast<size_t>(read));
                if (adapters != nullptr) {
                    adapters->push_back(adapter);
                }
            }
        }
        return received;
    }

    SOCKET m_receiver = INVALID_SOCKET;
    SOCKET m_sender = INVALID_SOCKET;
    sockaddr_in m_address{};
};

TEST_P(WinDatagramReaderTest, ReadsEveryDatagramInOrderAndCutsLongOnesToTheBuffer)
{
    const std::string longOne(BUFFER_SIZE + 500, 'L');
    Send("first");
    Send(longOne);
    Send(""); // an empty datagram is one datagram, not an empty queue
    Send("last");

    std::vector<uint32_t> adapters;
    EXPECT_EQ(Receive(4, &adapters),
              (std::vector<std::string>{"first", longOne.substr(0, BUFFER_SIZE), "", "last"}));
    // Every one, the cut one too, says the adapter it came in on: here the loopback adapter.
    ASSERT_EQ(adapters.size(), 4u);
    for (const uint32_t adapter : adapters) {
        EXPECT_NE(adapter, 0u);
        EXPECT_EQ(adapter, adapters.front());
    }

    // Nothing left: reading returns at once instead of waiting.
    char buffer[BUFFER_SIZE];
    EXPECT_EQ(ReadWaitingDatagram(m_receiver, buffer, sizeof buffer), -1);
}

TEST_P(WinDatagramReaderTest, WaitEndsSoonAfterTheReaderIsAskedToStop)
{
    std::atomic<bool> stop{true};
    EXPECT_FALSE(WaitForDatagram(m_receiver, stop));

    stop = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    EXPECT_FALSE(WaitForDatagram(m_receiver, stop));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(AlsoAskingForTheHopLimit, WinDatagramReaderTest, ::testing::Bool());

} // namespace
} // namespace quarnel
