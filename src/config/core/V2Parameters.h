#pragma once

#include "config/core/ParamsVer2Rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class GatewayRecordV2;

// A v2 gateway's parameters as they go to the wire, built once from fields that passed every
// check: texts in Windows-1252 and trimmed, addresses and port as numbers.
struct V2Parameters
{
    std::string description;
    std::string hostname;
    std::string domain;
    std::string regAddress; // a host name, or an IPv4 address in dotted form; empty: none
    uint16_t port = 0;
    bool dhcp = true;
    uint32_t ip = 0; // the fixed address group; zero where its field was empty
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    bool autoDns = true;
    uint32_t dns1 = 0; // the fixed servers; zero where a field was empty (no second server)
    uint32_t dns2 = 0;

    bool operator==(const V2Parameters&) const = default;
};

// The verdict on the fields of one save: every failed check in the order they
// are shown (nothing may be sent then), or the parameters to send.
struct V2SaveCheck
{
    std::vector<FieldProblem> problems;
    std::optional<V2Parameters> parameters;
};

// Trims description, host name and domain (the one place they are trimmed), checks the fields
// (SaveProblems) and types them.
V2SaveCheck CheckV2Save(ParamsVer2Fields fields);

// What goes to the gateway: its record with the parameters over it (whatever else the record
// holds, the parameter set encodes as it stands).
GatewayRecordV2 WithParameters(const GatewayRecordV2& gateway, const V2Parameters& parameters);

} // namespace quarnel
