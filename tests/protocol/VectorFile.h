#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Reads the tab-separated known-answer files of tests/data/testvectors.
namespace quarnel::test {

inline std::string VectorPath(const std::string& name)
{
    return std::string(QUARNEL_TESTVECTORS) + "/" + name;
}

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == '\t') {
        fields.emplace_back();
    }
    return fields;
}

// Every non-comment line, split at tabs. `comments` (optional) receives the comment lines.
inline std::vector<std::vector<std::string>> ReadVectors(const std::string& name,
                                                         std::vector<std::string>* comments = nullptr)
{
    std::ifstream in(VectorPath(name));
    if (!in) {
        throw std::runtime_error("cannot open " + VectorPath(name));
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '#') {
            if (comments != nullptr) {
                comments->push_back(line);
            }
            continue;
        }
        if (!line.empty()) {
            rows.push_back(SplitTabs(line));
        }
    }
    return rows;
}

inline std::vector<uint8_t> Hex(const std::string& text)
{
    if (text.size() % 2 != 0) {
        throw std::runtime_error("odd hex: " + text);
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline std::string ToHex(const uint8_t* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

} // namespace quarnel::test
