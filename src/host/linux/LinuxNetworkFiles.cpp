/*
 * Parses Linux's textual network facts. It reads each interface's default gateway from the
 * kernel's route table, the name servers and search domain from resolv.conf, and an interface's
 * traits from its sysfs directory, which AdapterDescription turns into a display label. Shared
 * helpers split text into lines and whitespace-separated words and parse numbers strictly, so a
 * malformed line is skipped rather than read in part. ReadInterfaceTraits is the only function
 * that reads files; the parsers work on text handed to them.
 */
#include "host/linux/LinuxNetworkFiles.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <sstream>

namespace quarnel {

namespace {

// Spaces, tabs and carriage returns separate words, so CRLF files parse like LF ones. Runs of
// separators, and leading or trailing ones, produce no empty words.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// The last line is visited even without a trailing newline, and a final newline adds no extra
// line. Blank lines inside the text are visited as empty views.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

// The whole word must parse: "12x" fails, and a value too large for uint64_t gives an error rather
// than wrapping. from_chars accepts no sign, no 0x prefix and no leading whitespace.
bool ParseUnsigned(std::string_view word, int base, uint64_t& value)
{
    if (word.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return error == std::errc() && end == word.data() + word.size();
}

bool IsIpv4Text(std::string_view text)
{
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        const size_t dot = text.find('.', at);
        const std::string_view part =
            text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        uint64_t value = 0;
        if (part.empty() || part.size() > 3 || !ParseUnsigned(part, 10, value) || value > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        at = dot + 1;
    }
    return parts == 4 && std::count(text.begin(), text.end(), '.') == 3;
}

// At most 64 KiB is read. A missing or unreadable file gives an empty string, which every caller
// treats as nothing found.
std::string ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(64 * 1024).toStdString();
}

} // namespace

std::map<std::string, std::string> ParseDefaultGateways(std::string_view routeTable)
{
    // These are the kernel's route flag bits as printed in the Flags column.
    constexpr uint64_t RTF_UP = 0x1;
    constexpr uint64_t RTF_GATEWAY = 0x2;
    std::map<std::string, std::pair<uint64_t, std::string>> best; // name -> (metric, gateway)
    // The first line of the route table is its column header and is skipped unread.
    bool header = true;
    ForEachLine(routeTable, [&](std::string_view line) {
        if (header) {
            header = false;
            return;
        }
        const auto words = SplitWords(line);
        // The columns used are 0 interface, 1 destination, 2 gateway, 3 flags, 6 metric and 7
        // mask; shorter lines are ignored.
        if (words.size() < 8) {
            return;
        }
        uint64_t destination = 0, gateway = 0, flags = 0, metric = 0, mask = 0;
        if (!ParseUnsigned(words[1], 16, destination) || !ParseUnsigned(words[2], 16, gateway) ||
            !ParseUnsigned(words[3], 16, flags) || !ParseUnsigned(words[6], 10, metric) ||
            !ParseUnsigned(words[7], 16, mask)) {
            return;
        }
        // Only an up default route (destination and mask both 0) through a gateway counts, and a
        // gateway value wider than 32 bits is discarded.
        if (destination != 0 || mask != 0 || (flags & RTF_UP) == 0 || (flags & RTF_GATEWAY) == 0 ||
            gateway > std::numeric_limits<uint32_t>::max()) {
            return;
        }
        // The kernel prints the address as the host's 32-bit number of a network-order value: on a
        // little-endian machine the first octet is the lowest byte.
        auto g = static_cast<uint32_t>(gateway);
        // On a big-endian host the bytes are swapped, so the formatting below can take the first
        // octet from the low byte on either kind of host.
        if constexpr (std::endian::native == std::endian::big) {
            g = ((g & 0xFF) << 24) | ((g & 0xFF00) << 8) | ((g >> 8) & 0xFF00) | (g >> 24);
        }
        std::ostringstream text;
        // For example, the column 0101A8C0 parses to 0x0101A8C0 and prints, low byte first, as
        // 192.168.1.1.
        text << (g & 0xFF) << '.' << ((g >> 8) & 0xFF) << '.' << ((g >> 16) & 0xFF) << '.' << (g >> 24);
        const std::string name(words[0]);
        const auto found = best.find(name);
        // The lowest metric per interface wins; on a tie the line read first is kept.
        if (found == best.end() || metric < found->second.first) {
            best[name] = {metric, text.str()};
        }
    });
    // The metrics are dropped, and the result keeps the interface names in sorted order.
    std::map<std::string, std::string> result;
    for (const auto& [name, entry] : best) {
        result[name] = entry.second;
    }
    return result;
}

std::vector<std::string> ParseNameServers(std::string_view resolvConf)
{
    std::vector<std::string> servers;
    ForEachLine(resolvConf, [&](std::string_view line) {
        const auto words = SplitWords(line);
        // Only IPv4 name servers are kept, in file order. Since only the second word is read, text
        // after the address on the same line is ignored.
        if (words.size() >= 2 && words[0] == "nameserver" && IsIpv4Text(words[1])) {
            servers.emplace_back(words[1]);
        }
    });
    return servers;
}

std::string ParseResolverDomain(std::string_view resolvConf)
{
    std::string domain;
    std::string search;
    ForEachLine(resolvConf, [&](std::string_view line) {
        const auto words = SplitWords(line);
        if (words.size() < 2) {
            return;
        }
        // The last "domain" line counts, as for the resolver itself.
        if (words[0] == "domain") {
            domain = std::string(words[1]);
        } else if (words[0] == "search" && search.empty()) {
            search = std::string(words[1]);
        }
    });
    // A lone "." counts as no domain. The first search domain is then used, and when both are
    // empty the result is empty.
    if (domain == ".") {
        domain.clear();
    }
    if (search == ".") {
        search.clear();
    }
    // domain wins over search whenever both are present, whatever their order in the file.
    return domain.empty() ? search : domain;
}

InterfaceTraits ReadInterfaceTraits(const std::string& classNetDirectory, const std::string& name)
{
    InterfaceTraits traits;
    // Names that are empty, contain '/' or are "." or ".." would not name an entry inside the
    // directory, so they get the traits as constructed, without any file being read.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return traits;
    }
    const QString base = QString::fromStdString(classNetDirectory + "/" + name);
    // Only DEVTYPE= is read from uevent. A later DEVTYPE line overrides an earlier one, and a
    // missing file leaves devType as constructed.
    ForEachLine(ReadSmallFile(base + "/uevent"), [&](std::string_view line) {
        constexpr std::string_view key = "DEVTYPE=";
        if (line.substr(0, key.size()) == key) {
            traits.devType = std::string(line.substr(key.size()));
        }
    });
    uint64_t type = 0;
    std::string typeText = ReadSmallFile(base + "/type");
    // Trailing line ends are stripped before the strict parse, which would otherwise reject "1\n".
    while (!typeText.empty() && (typeText.back() == '\n' || typeText.back() == '\r')) {
        typeText.pop_back();
    }
    // An unparsable value or one above 0xFFFF is not stored, leaving hardwareType as constructed.
    if (ParseUnsigned(typeText, 10, type) && type <= 0xFFFF) {
        traits.hardwareType = static_cast<int>(type);
    }
    // Either sysfs entry marks the interface as wireless. hasDevice records whether a device link
    // exists.
    traits.wireless = QFileInfo::exists(base + "/wireless") || QFileInfo::exists(base + "/phy80211");
    traits.hasDevice = QFileInfo::exists(base + "/device");
    return traits;
}

std::string AdapterDescription(const std::string& name, const InterfaceTraits& traits)
{
    constexpr int ARPHRD_ETHER = 1;
    constexpr int ARPHRD_PPP = 512;
    constexpr int ARPHRD_NONE = 0xFFFE;
    // The first matching test decides, so the wireless flag outranks every devType, and a bridge
    // outranks any hardware type.
    const char* kind = "Ethernet";
    if (traits.wireless || traits.devType == "wlan") {
        kind = "Trådløst netværk";
    } else if (traits.devType == "bridge") {
        kind = "Netværksbro";
    } else if (traits.devType == "vlan") {
        kind = "VLAN";
    } else if (traits.devType == "bond") {
        kind = "Samlet netkort";
    } else if (traits.devType == "wwan" || traits.hardwareType == ARPHRD_PPP) {
        kind = "Mobilt bredbånd";
    } else if (traits.devType == "wireguard" || traits.hardwareType == ARPHRD_NONE ||
               traits.hardwareType != ARPHRD_ETHER) {
        kind = "Tunnel";
    } else if (!traits.hasDevice) {
        kind = "Virtuelt netkort";
    }
    // For example, eth0 with DEVTYPE=bridge gives "eth0 (Netværksbro)".
    return name + " (" + kind + ")";
}

} // namespace quarnel
