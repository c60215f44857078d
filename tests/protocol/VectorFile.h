/*
 * Reads a known-answer file from the test-vector directory line by line and splits each data line
 * into tab-separated fields. Lines starting with '#' are set aside as comments, and blank lines
 * are dropped.
 */
#pragma once

#include "support/Bytes.h"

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
    // QUARNEL_TESTVECTORS is joined to the file name with a '/'.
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
    // getline yields nothing after a final tab, so the empty last field is added here: "a\tb\t"
    // gives "a", "b" and "".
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
        // Strips a trailing CR, so CRLF files give the same fields as LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line counts as a comment only when '#' is its very first character.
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

} // namespace quarnel::test
