#pragma once

#include "gatewaysim/SimGateway.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

struct FleetRecipe
{
    int v1 = 0;   // "RQ58 v1"
    int v2 = 0;   // "RQ58 v2" with and without the options (variants 0-3)
    int pt44 = 0; // "PT44-IP"
    int rq13 = 0; // "RQ13", alternately on v1 and v2 firmware
    uint64_t seed = 1;
    std::string password; // Windows-1252; when set, every second gateway is protected with it
};

// A generated fleet lives in one 10.x.0.0/16, HOSTS_PER_SUBNET addresses in each /24; beyond
// this many gateways addresses would repeat.
inline constexpr int HOSTS_PER_SUBNET = 240;
inline constexpr int MAX_GENERATED_GATEWAYS = HOSTS_PER_SUBNET * 256;

// The same recipe gives the same fleet on every machine: MAC addresses, IP settings,
// descriptions (some with Danish letters) and uptimes all come from the seed.
// The counts add up to at most MAX_GENERATED_GATEWAYS.
std::vector<SimGateway> GenerateFleet(const FleetRecipe& recipe, int64_t nowMs);

} // namespace quarnel
