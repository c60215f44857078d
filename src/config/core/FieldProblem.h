#pragma once

#include <cstdint>

// What a check of typed input found, as a value: which rule failed, on which field, and the
// limits it holds that input to. Front ends turn it into words (texts/ProblemTexts.h).
namespace quarnel {

// Which gateway's rules the problem is about; the two dialogs word some rules differently.
enum class GatewayKind : uint8_t
{
    V1,
    V2,
};

enum class InputField : uint8_t
{
    Description,
    Hostname,
    Domain,
    RegAddress,
    Port,
    Ip,
    Netmask,
    Gateway,
    Dns1,
    Dns2,
    Dhcp,
    AutoDns,
    HostnameAndDomain, // the two together make one DNS name
    AddressAndDns,     // the address group's radio against the DNS group's
    Password,
    NewPasswords, // a new password and its confirmation
    Key,
};

enum class ProblemCode : uint8_t
{
    NotAnAddress,       // Ip, Netmask, Gateway, Dns1, Dns2 (an empty Dns2 is none)
    LooksLikeAddress,   // RegAddress: digits and dots only, yet no address
    Unstorable,         // a character without a Windows-1252 form
    TooLong,            // longer than `high` bytes
    PortOutOfRange,     // not a whole number from `low` to `high`
    FixedNeedsFixedDns, // AddressAndDns: a fixed address wants fixed DNS servers, and DHCP automatic ones
    BadStart,           // Domain: starts with '-' or '.'
    BadCharacters,      // Hostname, Domain: other than letters, digits, '-' and '.'
    Differ,             // NewPasswords
    OnlyOnV2,           // a field a v1 gateway does not have
    // A plan's cells, which say in words what the dialogs' radios say.
    NotAChoice,      // Dhcp: neither ja nor nej; Dns1: neither auto nor `high` addresses at most
    TooMany,         // Dns1: more than `high` servers
    DhcpWithAddress, // Dhcp: ja, with a new address, netmask or gateway
};

struct FieldProblem
{
    ProblemCode code = ProblemCode::NotAnAddress;
    InputField field = InputField::Description;
    GatewayKind kind = GatewayKind::V2;
    uint32_t low = 0;
    uint32_t high = 0;

    bool operator==(const FieldProblem&) const = default;
};

} // namespace quarnel
