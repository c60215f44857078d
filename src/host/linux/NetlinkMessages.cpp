/*
 * Turns the bytes of one NETLINK_ROUTE read into a list of link and IPv4 address changes and a
 * damaged flag. DecodeNetlinkBurst frames each message by the length in its nlmsghdr. It hands
 * link messages to DecodeLink and address messages to DecodeAddress; both walk the rtattr
 * attributes with ForEachAttribute and append one NetlinkChange to the shared burst. Every header
 * is copied out through ReadAt, and every length is checked against the bytes left before it is
 * used, so a bad length marks the burst damaged.
 */
#include "host/linux/NetlinkMessages.h"

#include <arpa/inet.h>
#include <cstring>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <optional>

namespace quarnel {

namespace {

// The buffer need not be aligned: every header is copied out before it is read.
template <typename T> std::optional<T> ReadAt(std::span<const uint8_t> bytes, size_t offset)
{
    // Written as a subtraction so that a large offset cannot overflow offset + sizeof(T); 10 bytes
    // at offset 8 leave 2, too few for a 16-byte header, so none is returned.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Walks the attributes in `payload`; false when one is malformed (the walk stops there).
template <typename Visit> bool ForEachAttribute(std::span<const uint8_t> payload, Visit&& visit)
{
    size_t offset = 0;
    while (payload.size() - offset >= sizeof(rtattr)) {
        // The loop condition already leaves sizeof(rtattr) bytes, so the optional always holds a
        // value here.
        const auto attribute = ReadAt<rtattr>(payload, offset);
        // A length below the attribute header would never advance the walk; one above the
        // remaining bytes would reach outside the payload.
        if (attribute->rta_len < sizeof(rtattr) || attribute->rta_len > payload.size() - offset) {
            return false;
        }
        visit(attribute->rta_type,
              payload.subspan(offset + RTA_LENGTH(0), attribute->rta_len - RTA_LENGTH(0)));
        // Attributes are padded to 4 bytes: an attribute of length 5 moves the offset by 8. The
        // padding of the last attribute may pass the end, which the check below accepts.
        offset += RTA_ALIGN(attribute->rta_len);
        if (offset >= payload.size()) {
            return true;
        }
    }
    // Reached when fewer bytes than a header remain: true only when none are left, so 1 to 3 stray
    // trailing bytes count as malformed, while an empty payload is whole.
    return offset == payload.size();
}

std::string NameFrom(std::span<const uint8_t> value)
{
    const auto* begin = reinterpret_cast<const char*>(value.data());
    // Stops at the first NUL, or at the attribute's end when it has none.
    return std::string(begin, strnlen(begin, value.size()));
}

bool DecodeLink(uint16_t type, std::span<const uint8_t> body, NetlinkBurst& burst)
{
    const auto header = ReadAt<ifinfomsg>(body, 0);
    if (!header) {
        return false;
    }
    NetlinkChange change;
    // Any type other than RTM_DELLINK, which here can only be RTM_NEWLINK, counts as a change.
    change.kind = type == RTM_DELLINK ? NetlinkChange::Kind::LinkRemoved : NetlinkChange::Kind::LinkChanged;
    change.interfaceIndex = static_cast<unsigned>(header->ifi_index);
    // Both flags are needed: an interface set up but without a carrier has IFF_UP without
    // IFF_RUNNING and counts as down.
    change.up = (header->ifi_flags & IFF_UP) != 0 && (header->ifi_flags & IFF_RUNNING) != 0;
    // Attributes follow the ifinfomsg padded to 4 bytes; std::min keeps the subspan inside the
    // body.
    const bool whole =
        ForEachAttribute(body.subspan(std::min(body.size(), size_t{NLMSG_ALIGN(sizeof(ifinfomsg))})),
                         [&](uint16_t attribute, std::span<const uint8_t> value) {
                             if (attribute == IFLA_IFNAME) {
                                 change.name = NameFrom(value);
                             }
                         });
    // The change is kept even when an attribute was malformed, so its index and flags still reach
    // the caller; the false return marks the burst damaged.
    burst.changes.push_back(std::move(change));
    return whole;
}

bool DecodeAddress(uint16_t type, std::span<const uint8_t> body, NetlinkBurst& burst)
{
    const auto header = ReadAt<ifaddrmsg>(body, 0);
    if (!header) {
        return false;
    }
    // Other families add no change and count as sound, so they never mark the burst damaged.
    if (header->ifa_family != AF_INET) {
        return true;
    }
    NetlinkChange change;
    change.kind =
        type == RTM_DELADDR ? NetlinkChange::Kind::AddressRemoved : NetlinkChange::Kind::AddressAdded;
    change.interfaceIndex = header->ifa_index;
    change.prefixLength = header->ifa_prefixlen;
    // IFA_LOCAL is the interface's own address; IFA_ADDRESS is the peer's on point-to-point links,
    // so it only counts when there is no IFA_LOCAL.
    std::string local;
    std::string address;
    bool sizeRight = true;
    const bool whole =
        ForEachAttribute(body.subspan(std::min(body.size(), size_t{NLMSG_ALIGN(sizeof(ifaddrmsg))})),
                         [&](uint16_t attribute, std::span<const uint8_t> value) {
                             if (attribute != IFA_LOCAL && attribute != IFA_ADDRESS) {
                                 return;
                             }
                             // Any size other than 4 bytes marks the message unsound, but the walk
                             // goes on to the remaining attributes.
                             if (value.size() != 4) {
                                 sizeRight = false;
                                 return;
                             }
                             char text[INET_ADDRSTRLEN] = {};
                             inet_ntop(AF_INET, value.data(), text, sizeof text);
                             (attribute == IFA_LOCAL ? local : address) = text;
                         });
    // When neither attribute was usable, the address stays empty but the change is still added.
    change.address = local.empty() ? address : local;
    burst.changes.push_back(std::move(change));
    return whole && sizeRight;
}

} // namespace

NetlinkBurst DecodeNetlinkBurst(std::span<const uint8_t> bytes)
{
    NetlinkBurst burst;
    size_t offset = 0;
    while (offset < bytes.size()) {
        const auto header = ReadAt<nlmsghdr>(bytes, offset);
        // A length below the header would never advance the offset; one above the bytes left would
        // read past the span.
        if (!header || header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > bytes.size() - offset) {
            // The rest cannot be framed: it is lost, whatever it said.
            burst.damaged = true;
            break;
        }
        // The body is the message after its aligned header; the min keeps the length from going
        // below zero.
        const auto body = bytes.subspan(
            offset + NLMSG_HDRLEN, header->nlmsg_len - std::min<size_t>(header->nlmsg_len, NLMSG_HDRLEN));
        bool sound = true;
        switch (header->nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
            sound = DecodeLink(header->nlmsg_type, body, burst);
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            sound = DecodeAddress(header->nlmsg_type, body, burst);
            break;
        case NLMSG_OVERRUN:
            // The kernel's overrun notice means messages were lost, so it adds no change and only
            // marks the burst damaged.
            sound = false;
            break;
        default:
            break; // NLMSG_DONE, NLMSG_NOOP, NLMSG_ERROR and routes say nothing about adapters
        }
        burst.damaged = burst.damaged || !sound;
        // Messages are 4-byte aligned: a 21-byte message moves the offset by 24. An offset that
        // passes the end ends the loop.
        offset += NLMSG_ALIGN(header->nlmsg_len);
    }
    return burst;
}

} // namespace quarnel
