#include "shell/InstanceName.h"

#include <cstdint>

namespace quarnel {

namespace {

constexpr std::string_view SOCKET_FILE = "quarnel.sock";
constexpr std::string_view PIPE_PREFIX = "quarnel-";

// FNV-1a, 64 bits: stable across builds and platforms, which std::hash is not.
uint64_t Digest(std::string_view text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Windows paths ignore letter case and take either slash; the same folder gives the same name.
std::string WindowsPathKey(std::string_view directory)
{
    std::string key;
    key.reserve(directory.size());
    for (const char c : directory) {
        if (c == '\\') {
            key += '/';
        } else if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        } else {
            key += c;
        }
    }
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

} // namespace

std::string InstanceServerName(std::string_view directory, LocalSocketRules rules)
{
    if (rules == LocalSocketRules::Unix) {
        std::string path(directory);
        if (path.empty() || path.back() != '/') {
            path += '/';
        }
        return path + std::string(SOCKET_FILE);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    const uint64_t digest = Digest(WindowsPathKey(directory));
    std::string name(PIPE_PREFIX);
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += HEX[(digest >> shift) & 0xF];
    }
    return name;
}

} // namespace quarnel
