#include "config/core/V1Secrets.h"

#include "device/Cp1252.h"

#include <algorithm>
#include <QRandomGenerator>

namespace quarnel {

std::optional<std::string> Utf8ToCp1252Exact(std::string_view utf8)
{
    // The converter writes '?' for what it cannot map; any '?' beyond those typed means a loss.
    std::string bytes = Utf8ToCp1252(utf8);
    if (std::count(bytes.begin(), bytes.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) {
        std::fill(bytes.begin(), bytes.end(), '\0');
        return std::nullopt;
    }
    return bytes;
}

std::string GenerateV1Key(const std::function<uint32_t()>& random)
{
    const uint32_t letters = static_cast<uint32_t>(V1_KEY_ALPHABET.size());
    // The largest multiple of 52 that 32 bits hold: numbers from it upwards would make the first
    // letters more likely, so they are drawn again.
    const uint64_t limit = (uint64_t{1} << 32) / letters * letters;
    std::string key;
    while (key.size() < V1_KEY_LENGTH) {
        const uint32_t value = random();
        if (value < limit) {
            key.push_back(V1_KEY_ALPHABET[value % letters]);
        }
    }
    return key;
}

std::string GenerateV1Key()
{
    return GenerateV1Key([] { return QRandomGenerator::system()->generate(); });
}

} // namespace quarnel
