#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quarnel::testing {

// Bytes written as a list of numbers, the way the wire examples are printed.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (const int v : values) {
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

} // namespace quarnel::testing
