/*
 * Feeds DecodeNetlinkBurst hand-built route netlink byte streams and checks both the changes it
 * reports and whether it flags the burst as damaged. Small helpers write the kernel structures
 * byte for byte: Attribute and Message write headers whose length fields count header plus
 * payload, Pad keeps each piece on the netlink alignment, and Link and Address assemble whole link
 * and address messages. Cut and Claiming then break the framing on purpose, by dropping bytes or
 * by overwriting nlmsg_len, so each case shows what survives before and after the break.
 */
#include "host/linux/NetlinkMessages.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <string>
#include <vector>

namespace quarnel {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = NetlinkChange::Kind;

template <typename T> void Append(Bytes& out, const T& value)
{
    // Copies the object's raw bytes in host order, which is the order netlink uses on the socket.
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), raw, raw + sizeof(T));
}

void Pad(Bytes& out)
{
    // Rounds the size up to the 4-byte netlink alignment with zero bytes; a size already aligned
    // stays as it is.
    out.resize(NLMSG_ALIGN(out.size()), 0);
}

void Attribute(Bytes& out, uint16_t type, const Bytes& value)
{
    rtattr header{};
    // RTA_LENGTH counts the 4-byte rtattr header plus the payload but not the padding after it.
    // For example, "eth0" with its zero is 5 bytes, giving 4 + 5 = 9, while the attribute takes 12
    // bytes once padded.
    header.rta_len = static_cast<unsigned short>(RTA_LENGTH(value.size()));
    header.rta_type = type;
    Append(out, header);
    out.insert(out.end(), value.begin(), value.end());
    Pad(out);
}

Bytes Text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

Bytes Ipv4(const char* text)
{
    Bytes bytes(4);
    inet_pton(AF_INET, text, bytes.data());
    return bytes;
}

// One message: header, fixed part and attributes; nlmsg_len counts them all.
Bytes Message(uint16_t type, const Bytes& body)
{
    Bytes out;
    nlmsghdr header{};
    // The body is already padded by its builders, so for bodies from Link and Address nlmsg_len
    // equals the padded size and the final Pad adds nothing.
    header.nlmsg_len = static_cast<uint32_t>(NLMSG_HDRLEN + body.size());
    header.nlmsg_type = type;
    Append(out, header);
    out.insert(out.end(), body.begin(), body.end());
    Pad(out);
    return out;
}

Bytes Link(uint16_t type, int index, unsigned flags, const std::string& name)
{
    Bytes body;
    ifinfomsg info{};
    info.ifi_family = AF_UNSPEC;
    info.ifi_index = index;
    info.ifi_flags = flags;
    Append(body, info);
    // Attributes must start on an aligned offset after the fixed part.
    Pad(body);
    if (!name.empty()) {
        // The MTU attribute comes first, so the decoder has to step over an attribute it does not
        // use before it reaches the name.
        Attribute(body, IFLA_MTU, Bytes{0xdc, 0x05, 0, 0});
        Attribute(body, IFLA_IFNAME, Text(name));
    }
    return Message(type, body);
}

Bytes Address(uint16_t type, uint8_t family, unsigned index, uint8_t prefix, const Bytes& local,
              const Bytes& peer = {})
{
    Bytes body;
    ifaddrmsg info{};
    info.ifa_family = family;
    info.ifa_prefixlen = prefix;
    info.ifa_index = index;
    Append(body, info);
    Pad(body);
    // IFA_ADDRESS is written before IFA_LOCAL, so a decoder that took the first address attribute
    // would report the peer instead of the link's own address.
    if (!peer.empty()) {
        Attribute(body, IFA_ADDRESS, peer);
    }
    if (!local.empty()) {
        Attribute(body, IFA_LOCAL, local);
    }
    return Message(type, body);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Keeps only the first size bytes, used to end a burst in the middle of a message.
Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A message whose nlmsg_len is set to `length`, whatever its real size.
Bytes Claiming(Bytes message, uint32_t length)
{
    // nlmsg_len is the first field of nlmsghdr, so the first four bytes of the message are its
    // claimed length.
    std::memcpy(message.data(), &length, sizeof length);
    return message;
}

NetlinkChange LinkChange(Kind kind, unsigned index, std::string name, bool up)
{
    NetlinkChange change;
    change.kind = kind;
    change.interfaceIndex = index;
    change.name = std::move(name);
    change.up = up;
    return change;
}

NetlinkChange AddressChange(Kind kind, unsigned index, std::string address, int prefix)
{
    NetlinkChange change;
    change.kind = kind;
    change.interfaceIndex = index;
    change.address = std::move(address);
    change.prefixLength = prefix;
    return change;
}

// IFF_RUNNING is part of this set. The enx1 link in the docking case has IFF_UP and IFF_BROADCAST
// without it and is reported as not up.
constexpr unsigned UP = IFF_UP | IFF_RUNNING | IFF_BROADCAST;

const Bytes DOCK_LINK = Link(RTM_NEWLINK, 7, UP, "enx0");
const Bytes DOCK_ADDRESS = Address(RTM_NEWADDR, AF_INET, 7, 24, Ipv4("192.168.1.20"));

struct BurstCase
{
    const char* name;
    Bytes bytes;
    std::vector<NetlinkChange> changes;
    bool damaged;
};

class DecodeNetlinkBurstTest : public ::testing::TestWithParam<BurstCase>
{
};

TEST_P(DecodeNetlinkBurstTest, DecodesWhatIsWholeAndFlagsTheRest)
{
    const BurstCase& c = GetParam();
    const NetlinkBurst burst = DecodeNetlinkBurst(c.bytes);
    EXPECT_EQ(burst.changes, c.changes);
    EXPECT_EQ(burst.damaged, c.damaged);
    // A damaged burst counts as changed even when nothing in it decoded.
    EXPECT_EQ(burst.AnythingChanged(), c.damaged || !c.changes.empty());
}

// Each test is named after its case's name field. HeaderCutShort leaves 10 bytes, fewer than the
// 16-byte nlmsghdr. LengthBelowHeader claims 8 bytes for the first message, so the walk stops
// there and even the whole address message after it is lost. AddressOfWrongSize gives 3 bytes
// where IPv4 needs 4, which leaves the address empty and marks damage. The 3 trailing bytes in the
// last case cannot hold a header and so also count as damage.
INSTANTIATE_TEST_SUITE_P(
    Bursts, DecodeNetlinkBurstTest,
    ::testing::Values(
        BurstCase{"Empty", {}, {}, false},
        BurstCase{"DockingStationBurst",
                  Join({DOCK_LINK, DOCK_ADDRESS, Link(RTM_NEWLINK, 8, IFF_UP | IFF_BROADCAST, "enx1")}),
                  {LinkChange(Kind::LinkChanged, 7, "enx0", true),
                   AddressChange(Kind::AddressAdded, 7, "192.168.1.20", 24),
                   LinkChange(Kind::LinkChanged, 8, "enx1", false)},
                  false},
        BurstCase{"UndockRemovesAddressThenLink",
                  Join({Address(RTM_DELADDR, AF_INET, 7, 24, Ipv4("192.168.1.20")), Link(RTM_DELLINK, 7, 0, "enx0")}),
                  {AddressChange(Kind::AddressRemoved, 7, "192.168.1.20", 24),
                   LinkChange(Kind::LinkRemoved, 7, "enx0", false)},
                  false},
        // A point-to-point link (VPN) names the peer in IFA_ADDRESS and its own address in IFA_LOCAL.
        BurstCase{"PointToPointTakesOwnAddress",
                  Address(RTM_NEWADDR, AF_INET, 9, 32, Ipv4("10.8.0.6"), Ipv4("10.8.0.5")),
                  {AddressChange(Kind::AddressAdded, 9, "10.8.0.6", 32)},
                  false},
        BurstCase{"AddressWithoutLocalTakesAddress", Address(RTM_NEWADDR, AF_INET, 3, 16, {}, Ipv4("172.16.0.1")),
                  {AddressChange(Kind::AddressAdded, 3, "172.16.0.1", 16)}, false},
        BurstCase{"Ipv6AddressSkipped",
                  Join({Address(RTM_NEWADDR, AF_INET6, 7, 64, Bytes(16, 0xfe)), DOCK_ADDRESS}),
                  {AddressChange(Kind::AddressAdded, 7, "192.168.1.20", 24)},
                  false},
        BurstCase{"OtherMessagesSkipped",
                  Join({Message(NLMSG_NOOP, {}), Message(RTM_NEWROUTE, Bytes(12, 0)), Message(NLMSG_DONE, Bytes(4, 0))}),
                  {},
                  false},
        BurstCase{"OverrunIsDamage", Message(NLMSG_OVERRUN, {}), {}, true},
        // Framing broken: what follows cannot be trusted, what came before stands.
        BurstCase{"HeaderCutShort", Join({DOCK_LINK, Cut(DOCK_ADDRESS, 10)}),
                  {LinkChange(Kind::LinkChanged, 7, "enx0", true)}, true},
        BurstCase{"LengthBeyondBuffer", Join({DOCK_LINK, Cut(DOCK_ADDRESS, DOCK_ADDRESS.size() - 4)}),
                  {LinkChange(Kind::LinkChanged, 7, "enx0", true)}, true},
        BurstCase{"LengthBelowHeader", Join({Claiming(DOCK_LINK, 8), DOCK_ADDRESS}), {}, true},
        BurstCase{"LengthHugeStopsTheWalk", Claiming(DOCK_LINK, 0xffffffffU), {}, true},
        // Framing whole, contents broken: the message is damaged, the next one still decodes.
        BurstCase{"LinkBodyTooShort", Join({Message(RTM_NEWLINK, Bytes(8, 0)), DOCK_ADDRESS}),
                  {AddressChange(Kind::AddressAdded, 7, "192.168.1.20", 24)}, true},
        BurstCase{"AddressBodyTooShort", Message(RTM_DELADDR, Bytes(4, 0)), {}, true},
        BurstCase{"AttributeLengthBeyondMessage",
                  [] {
                      Bytes body;
                      ifinfomsg link{};
                      link.ifi_index = 4;
                      Append(body, link);
                      Attribute(body, IFLA_IFNAME, Text("eth0"));
                      const unsigned short huge = 200;
                      // The rtattr header sits right after the 16-byte ifinfomsg, so this sets the
                      // name attribute's length to 200, past the message end. The name is dropped,
                      // but the link is still reported, with up false since no flags were set, and
                      // the next message still decodes.
                      std::memcpy(body.data() + sizeof(ifinfomsg), &huge, sizeof huge);
                      return Join({Message(RTM_NEWLINK, body), DOCK_ADDRESS});
                  }(),
                  {LinkChange(Kind::LinkChanged, 4, "", false), AddressChange(Kind::AddressAdded, 7, "192.168.1.20", 24)},
                  true},
        BurstCase{"AttributeLengthBelowHeader",
                  [] {
                      Bytes body;
                      ifinfomsg link{};
                      link.ifi_index = 4;
                      Append(body, link);
                      Attribute(body, IFLA_IFNAME, Text("eth0"));
                      const unsigned short tiny = 2;
                      // A length of 2 is smaller than the 4-byte rtattr header itself, so the
                      // attribute cannot be stepped over and the name is left empty.
                      std::memcpy(body.data() + sizeof(ifinfomsg), &tiny, sizeof tiny);
                      return Message(RTM_NEWLINK, body);
                  }(),
                  {LinkChange(Kind::LinkChanged, 4, "", false)},
                  true},
        BurstCase{"AddressOfWrongSize", Address(RTM_NEWADDR, AF_INET, 5, 24, Bytes{10, 0, 0}),
                  {AddressChange(Kind::AddressAdded, 5, "", 24)}, true},
        // A name that fills its attribute without a terminating zero is read up to the attribute's end.
        BurstCase{"NameWithoutTerminator",
                  [] {
                      Bytes body;
                      ifinfomsg link{};
                      link.ifi_index = 6;
                      link.ifi_flags = UP;
                      Append(body, link);
                      // Header plus four bytes make exactly 8, so no padding follows and there is
                      // no zero inside the attribute to end the name.
                      Attribute(body, IFLA_IFNAME, Bytes{'w', 'l', 'a', 'n'});
                      return Message(RTM_NEWLINK, body);
                  }(),
                  {LinkChange(Kind::LinkChanged, 6, "wlan", true)},
                  false},
        BurstCase{"TrailingBytesAfterLastMessage", Join({DOCK_LINK, Bytes{1, 2, 3}}),
                  {LinkChange(Kind::LinkChanged, 7, "enx0", true)}, true}),
    [](const ::testing::TestParamInfo<BurstCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace quarnel
