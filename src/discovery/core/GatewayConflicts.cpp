/*
 * Works out what is wrong with each gateway's address as the PC sees it. Adapter texts are parsed
 * strictly into a PcNetwork, and the table's nonzero addresses are sorted so duplicates form runs.
 * Each run is flagged for lying outside the subnet, matching the PC or being shared. The rest
 * builds the Danish explanation texts and compares two replies field by field to tell whether a
 * gateway answered alike on every adapter.
 */
#include "discovery/core/GatewayConflicts.h"

#include "device/GatewayRecordV2.h"

#include <algorithm>
#include <charconv>
#include <QStringList>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quarnel {

namespace {

// Exactly four decimal parts from 0 to 255: the adapter's texts come from the system, and anything
// else means the adapter has no address worth comparing against.
std::optional<uint32_t> StrictIpv4(std::string_view text)
{
    uint32_t address = 0;
    // Parts 0-2 must end in a dot and part 3 must not: "10.0.0" fails at part 2, and "10.0.0.1.5"
    // fails at part 3.
    for (int part = 0; part < 4; ++part) {
        const size_t dot = text.find('.');
        const std::string_view digits = text.substr(0, dot);
        // Up to three digits, so "010" reads as 10 while "0010" fails; an empty part, as in
        // "10..0.1", fails too.
        if ((part < 3) == (dot == std::string_view::npos) || digits.empty() || digits.size() > 3) {
            return std::nullopt;
        }
        unsigned octet = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), octet);
        // Trailing non-digits fail through end: for "1a", from_chars reads 1 and stops short.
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
    // A zero netmask is kept: then every address masks to 0 and none lies outside.
    if (!address || !netmask || *address == 0) {
        return std::nullopt;
    }
    return PcNetwork{*address, *netmask};
}

GatewayConflicts FindGatewayConflicts(const DeviceTable& devices, const std::optional<PcNetwork>& pc,
                                      const std::function<bool(GatewayKey key)>& onAdapter)
{
    GatewayConflicts conflicts;

    // (address, key) pairs sorted by address, then key: equal addresses form runs in key order.
    std::vector<std::pair<uint32_t, GatewayKey>> byAddress;
    byAddress.reserve(devices.size());
    for (const auto& [key, record] : devices) {
        // Without onAdapter every nonzero record takes part.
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
                // disagreeingAdapters stays empty here.
                GatewayConflict conflict{outside, pcAddress, others, {}, {}};
                if (others > 0) {
                    // This picks the first other in key order: with keys A < B < C in a run, A
                    // names B while B and C name A.
                    const GatewayKey otherKey = byAddress[at == first ? first + 1 : first].second;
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
    // One other gives its MAC alone, and two add "1 anden". Three or more add the remainder, so
    // sameAsGateways 3 writes the MAC and "2 andre".
    if (conflict.sameAsGateways == 1) {
        lines << QStringLiteral("Samme IP-adresse som %1").arg(conflict.otherMacText);
    } else if (conflict.sameAsGateways == 2) {
        lines << QStringLiteral("Samme IP-adresse som %1 og 1 anden").arg(conflict.otherMacText);
    } else if (conflict.sameAsGateways > 2) {
        lines << QStringLiteral("Samme IP-adresse som %1 og %2 andre")
                     .arg(conflict.otherMacText)
                     .arg(conflict.sameAsGateways - 1);
    }
    if (!conflict.disagreeingAdapters.isEmpty()) {
        lines << QStringLiteral("Svarer forskelligt på netkortene %1").arg(AdapterNamesText(conflict.disagreeingAdapters));
    }
    // No lines give an empty string.
    return lines.join(QLatin1Char('\n'));
}

QString AdapterNamesText(const QStringList& names)
{
    if (names.size() < 2) {
        // No names give empty, and one gives just that name.
        return names.join(QString());
    }
    // {eth0, eth1, eth2}: all but the last are joined by commas, then " og " and the last follow.
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" og ") + names.back();
}

QString DisagreeingAdaptersText(const QString& macText, const QStringList& adapters)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside macText is not replaced
    // again.
    return QStringLiteral("%1 svarer med forskellige værdier på netkortene %2: en anden enhed bruger måske "
                          "samme MAC-adresse.")
        .arg(macText, AdapterNamesText(adapters));
}

bool SameReportedValues(const GatewayRecord& a, const GatewayRecord& b)
{
    // std::tie compares by reference, member after member; uptime and counters are not among them.
    const auto base = [](const GatewayRecord& r) {
        return std::tie(r.m_type, r.m_productCode, r.m_description, r.m_idNumber, r.m_pid, r.m_swMinor,
                        r.m_swMajor, r.m_revYear, r.m_revMonth, r.m_revDay, r.m_mac, r.m_ip, r.m_netmask,
                        r.m_gateway, r.m_port, r.m_encryption, r.m_generation);
    };
    if (base(a) != base(b)) {
        return false;
    }
    const auto* a2 = dynamic_cast<const GatewayRecordV2*>(&a);
    const auto* b2 = dynamic_cast<const GatewayRecordV2*>(&b);
    // A v1 record never equals a v2 one, and two v1 records are settled by the base fields alone.
    if ((a2 == nullptr) != (b2 == nullptr)) {
        return false;
    }
    if (a2 == nullptr) {
        return true;
    }
    const auto v2 = [](const GatewayRecordV2& r) {
        return std::tie(r.m_hostname, r.m_domain, r.m_regKind, r.m_regText, r.m_regIpv4, r.m_regIpv6,
                        r.m_netFlags, r.m_staticIp, r.m_staticNetmask, r.m_staticGateway, r.m_dns1, r.m_dns2,
                        r.m_currentDns1, r.m_currentDns2, r.m_passwordCheck, r.m_keyCheck, r.m_moduleKind,
                        r.m_moduleCode, r.m_modulePid, r.m_moduleVersion, r.m_moduleYear, r.m_moduleMonth,
                        r.m_moduleDay, r.m_variant);
    };
    return v2(*a2) == v2(*b2);
}

} // namespace quarnel
