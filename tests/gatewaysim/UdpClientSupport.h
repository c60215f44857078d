#pragma once

#include "device/DatagramSender.h"

#include <cstdint>
#include <QJsonObject>
#include <string>
#include <vector>

// The tool side of the socket tests: sockets on one adapter of the private test network, as the
// tool opens them (requests from port 7272 by limited broadcast, answers on port 7273).
namespace quarnel::test {

struct ToolSide
{
    int receiver = -1; // any address, port 7273
    int sender = -1;   // the adapter's address, port 7272: also catches anything sent there wrongly
    std::string from;  // the adapter's address
    unsigned adapterIndex = 0;
};

struct ReceivedDatagram
{
    std::vector<uint8_t> bytes;
    std::string destination; // the address the datagram was sent to
    int adapterIndex = 0;
    uint16_t sourcePort = 0;
};

// Exits the program when the adapter is not part of this test network. Call only after
// InHarnessNamespace has said yes.
ToolSide OpenToolSide(int adapter);
void CloseToolSide(ToolSide& side);
void SendToAll(const ToolSide& side, const uint8_t* data, size_t length);
// Waits up to timeoutMs for the next answer on port 7273; datagrams that reach port 7272
// instead are counted in *strays.
bool ReceiveAnswer(const ToolSide& side, int timeoutMs, ReceivedDatagram& out, int* strays);

// DatagramSender for the tool's protocol object, through the tool side's sending socket.
class ToolSideSender final : public DatagramSender
{
public:
    explicit ToolSideSender(const ToolSide& side) : m_side(side) {}
    bool SendBroadcast(const AdapterInfo&, const uint8_t* data, size_t length) override;

private:
    const ToolSide& m_side;
};

// The simulator's log in the harness's scratch directory ($QUARNEL_NETNS_DIR/sim.log).
std::vector<QJsonObject> ReadSimulatorLog();

void Check(bool ok, const std::string& what);
int Failures();

} // namespace quarnel::test
