#pragma once

#include "config/core/FieldLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel {

inline constexpr std::string_view V1_KEY_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// UTF-8 text as the Windows-1252 bytes a gateway keeps, or none when a character has no
// Windows-1252 form: a password or key must never be changed on its way to the gateway.
std::optional<std::string> Utf8ToCp1252Exact(std::string_view utf8);

// 16 letters, each drawn uniformly from V1_KEY_ALPHABET. `random` gives uniform 32-bit numbers;
// values that would favour the first letters are drawn again.
std::string GenerateV1Key(const std::function<uint32_t()>& random);
// The same from the operating system's secure random source.
std::string GenerateV1Key();

} // namespace quarnel
