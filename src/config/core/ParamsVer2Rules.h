#pragma once

#include "config/core/FieldRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The v2 parameter dialog's rules that need no widget and no gateway: its fields and their save
// checks. Texts are Windows-1252 bytes.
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

// The problems of every failing save check, in the order they must be shown; empty when the
// fields may be sent. Expects description, host name and domain already trimmed. The address
// fields of a group whose radio says "fixed" must each read as four numbers 0-255.
std::vector<FieldProblem> SaveProblems(const ParamsVer2Fields& fields);

// "%02X%02X%02X" of the last three MAC bytes: the tail of the gateway's default host name.
std::string DefaultHostnameSuffix(const uint8_t mac[6]);

} // namespace quarnel
