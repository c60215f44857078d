#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The v2 parameter dialog's rules that need no widget and no gateway: the save checks, the
// port text, and the address arithmetic of "Som denne pc". Texts are Windows-1252 bytes.
namespace quarnel {

// The dialog's field texts and radio choices, as exchanged between the widgets and the logic.
struct ParamsVer2Fields
{
    std::string description;
    std::string hostname;
    std::string domain;
    std::string regAddress;
    std::string port;
    std::string ip;
    std::string netmask;
    std::string gateway;
    std::string dns1;
    std::string dns2;
    int addressMode = 0; // 0 DHCP, 1 fixed address
    int dnsMode = 0;     // 0 automatic, 1 fixed servers
    // False when the text held a character without a Windows-1252 form (a '?' above); host name
    // and domain need no such mark, their character rule refuses a '?' anyway.
    bool descriptionExact = true;
    bool regAddressExact = true;

    bool operator==(const ParamsVer2Fields&) const = default;
};

// The longest host name that may be typed or saved (one DNS label).
inline constexpr int HOSTNAME_MAX_LENGTH = 63;

// Removes trailing white space (space, tab, CR, LF, VT, FF) as the C library's isspace sees it.
std::string TrimTrailingSpace(std::string text);

// The messages of every failing save check, in the order they must be shown; empty when the
// fields may be sent. Expects description, host name and domain already trimmed. The address
// fields of a group whose radio says "fixed" must each read as four numbers 0-255.
std::vector<const char*> SaveProblems(const ParamsVer2Fields& fields);

// A port typed as decimal digits (surrounding white space allowed) in 1-65535; none otherwise.
std::optional<uint16_t> ParsePortText(const std::string& text);

struct AddressTexts
{
    std::string ip;
    std::string netmask;
    std::string gateway;
};

// "Som denne pc" for the address group: the network part from the PC's gateway, the host part
// from what the user typed; the netmask and gateway texts are the PC's own (an empty one is
// refused by OK, not sent). A text that is no address counts as 255.255.255.255 here.
AddressTexts AddressLikePc(const std::string& typedIp, const std::string& pcNetmask,
                           const std::string& pcGateway);

// "%02X%02X%02X" of the last three MAC bytes: the tail of the gateway's default host name.
std::string DefaultHostnameSuffix(const uint8_t mac[6]);

} // namespace quarnel
