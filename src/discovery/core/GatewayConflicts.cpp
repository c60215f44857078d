#include "discovery/core/GatewayConflicts.h"

#include <algorithm>
#include <charconv>
#include <QStringList>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel {

namespace {

// Exactly four decimal parts from 0 to 255: the adapter's texts come from the system, and anything
// else means the adapter has no address worth comparing against.
std::optional<uint32_t> StrictIpv4(std::string_view text)
{
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = text.find('.');
        const std::string_view digits = text.substr(0, dot);
        if ((part < 3) == (dot == std::string_view::npos) || digits.empty() || digits.size() > 3) {
            return std::nullopt;
        }
        unsigned octet = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), octet);
        if (error != std::errc{} || end != digits.data() + digits.size() || octet > 255) {
            return std::nullopt;
        }
        address = (address << 8) | octet;
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    return address;
}

} // namespace

std::optional<PcNetwork> PcNetworkOf(const AdapterInfo& adapter)
{
    const auto address = StrictIpv4(adapter.address);
    const auto netmask = StrictIpv4(adapter.netmask);
    if (!address || !netmask || *address == 0) {
        return std::nullopt;
    }
    return PcNetwork{*address, *netmask};
}

GatewayConflicts FindGatewayConflicts(const DeviceTable& devices, const std::optional<PcNetwork>& pc,
                                      const std::function<bool(uint32_t key)>& onAdapter)
{
    GatewayConflicts conflicts;

    // (address, key) pairs sorted by address, then key: equal addresses form runs in key order.
    std::vector<std::pair<uint32_t, uint32_t>> byAddress;
    byAddress.reserve(devices.size());
    for (const auto& [key, record] : devices) {
        if (record->m_ip != 0 && (!onAdapter || onAdapter(key))) {
            byAddress.emplace_back(record->m_ip, key);
        }
    }
    std::sort(byAddress.begin(), byAddress.end());

    for (size_t first = 0; first < byAddress.size();) {
        const uint32_t address = byAddress[first].first;
        size_t end = first + 1;
        while (end < byAddress.size() && byAddress[end].first == address) {
            ++end;
        }
        const bool outside = pc && OutsideSubnet(address, *pc);
        const bool pcAddress = pc && address == pc->address;
        const int others = static_cast<int>(end - first) - 1;
        if (outside || pcAddress || others > 0) {
            for (size_t at = first; at < end; ++at) {
                GatewayConflict conflict{outside, pcAddress, others, {}};
                if (others > 0) {
                    const uint32_t otherKey = byAddress[at == first ? first + 1 : first].second;
                    conflict.otherMacText = QString::fromStdString(devices.at(otherKey)->GetMacText());
                }
                conflicts.emplace(byAddress[at].second, std::move(conflict));
            }
        }
        first = end;
    }
    return conflicts;
}

QString GatewayConflictText(const GatewayConflict& conflict)
{
    QStringList lines;
    if (conflict.outsideSubnet) {
        lines << QStringLiteral("Ikke på denne pc's subnet: gatewayen kan konfigureres, men ikke nås via IP");
    }
    if (conflict.sameAsPc) {
        lines << QStringLiteral("Samme IP-adresse som denne pc");
    }
    if (conflict.sameAsGateways == 1) {
        lines << QStringLiteral("Samme IP-adresse som %1").arg(conflict.otherMacText);
    } else if (conflict.sameAsGateways == 2) {
        lines << QStringLiteral("Samme IP-adresse som %1 og 1 anden").arg(conflict.otherMacText);
    } else if (conflict.sameAsGateways > 2) {
        lines << QStringLiteral("Samme IP-adresse som %1 og %2 andre")
                     .arg(conflict.otherMacText)
                     .arg(conflict.sameAsGateways - 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quarnel
