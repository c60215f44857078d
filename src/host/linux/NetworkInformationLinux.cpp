/*
 * Answers the network information questions on Linux from getifaddrs, the host name and text files
 * under /proc, /sys and /etc. ReadAdapters gathers each non-loopback interface's index, flags and
 * first IPv4 address, joins them with the default gateways parsed from the route table and a
 * description built from sysfs traits, and orders them by interface index. ComputerName, DnsDomain
 * and NetBiosName all start from gethostname. DnsDomain falls back on resolv.conf, and DnsServers
 * reads it, following systemd-resolved's stub to its upstream list.
 */
#include "host/linux/LinuxNetworkFiles.h"
#include "host/SystemNetworkInformation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <new>
#include <QFile>
#include <unistd.h>

namespace quarnel {

namespace {

// Dotted text for an adapter with no IPv4 address, netmask or gateway.
constexpr const char* NO_ADDRESS = "0.0.0.0";
constexpr const char* CLASS_NET = "/sys/class/net";
constexpr const char* ROUTE_TABLE = "/proc/net/route";
constexpr const char* RESOLV_CONF = "/etc/resolv.conf";
// Where systemd-resolved keeps the servers its local stub forwards to.
constexpr const char* RESOLVED_UPSTREAM = "/run/systemd/resolve/resolv.conf";
constexpr const char* RESOLVED_STUB = "127.0.0.53";

// At most 1 MiB is read; a file that does not open gives none, so callers can tell an absent file
// from an empty one.
std::optional<std::string> ReadTextFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.read(1024 * 1024).toStdString();
}

std::string Ipv4ToText(const sockaddr* address)
{
    // The netmask pointer may be null, and an entry may hold another address family.
    if (address == nullptr || address->sa_family != AF_INET) {
        return NO_ADDRESS;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) {
        return NO_ADDRESS;
    }
    return text;
}

std::optional<std::string> HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back so the buffer stays NUL-terminated even when a long name fills the
    // rest.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return std::nullopt;
    }
    return std::string(name);
}

class LinuxNetworkInformation final : public NetworkInformation
{
public:
    AdapterList ReadAdapters() override
    {
        AdapterList result;
        try {
            ifaddrs* raw = nullptr;
            if (getifaddrs(&raw) != 0) {
                result.status = AdapterListStatus::Failed;
                result.code = errno;
                return result;
            }
            // freeifaddrs runs on every way out of this block, an exception included.
            const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(raw, freeifaddrs);
            struct Entry
            {
                unsigned index = 0;
                unsigned flags = 0;
                std::string address = NO_ADDRESS;
                std::string netmask = NO_ADDRESS;
            };
            // getifaddrs lists an interface once per address, so entries merge those records by
            // name.
            std::map<std::string, Entry> entries;
            for (const ifaddrs* at = list.get(); at != nullptr; at = at->ifa_next) {
                if (at->ifa_name == nullptr || (at->ifa_flags & IFF_LOOPBACK) != 0) {
                    continue;
                }
                auto [entry, added] = entries.try_emplace(at->ifa_name);
                if (added) {
                    // if_nametoindex gives 0 when the lookup fails; such adapters then sort first.
                    entry->second.index = if_nametoindex(at->ifa_name);
                }
                // Flags are ORed over all of the interface's records, so a flag seen in any of
                // them counts.
                entry->second.flags |= at->ifa_flags;
                // The system lists an interface's IPv4 addresses primary first.
                if (at->ifa_addr != nullptr && at->ifa_addr->sa_family == AF_INET &&
                    entry->second.address == NO_ADDRESS) {
                    entry->second.address = Ipv4ToText(at->ifa_addr);
                    entry->second.netmask = Ipv4ToText(at->ifa_netmask);
                }
            }

            // A route table that cannot be read is parsed as empty text, leaving every gateway at
            // 0.0.0.0.
            const auto gateways = ParseDefaultGateways(ReadTextFile(ROUTE_TABLE).value_or(std::string()));
            std::vector<std::pair<unsigned, std::string>> order;
            for (const auto& [name, entry] : entries) {
                order.emplace_back(entry.index, name);
            }
            // Pairs sort by index first, then by name among equal indexes such as 0.
            std::sort(order.begin(), order.end());
            for (const auto& [index, name] : order) {
                const Entry& entry = entries.at(name);
                NetworkAdapter adapter;
                adapter.name = name;
                adapter.info.address = entry.address;
                adapter.info.netmask = entry.netmask;
                adapter.info.interfaceIndex = index;
                // Broadcast is offered only on an interface that is both up and broadcast-capable.
                adapter.canBroadcast = (entry.flags & IFF_UP) != 0 && (entry.flags & IFF_BROADCAST) != 0;
                const auto gateway = gateways.find(name);
                adapter.info.gateway = gateway != gateways.end() ? gateway->second : NO_ADDRESS;
                adapter.info.description = AdapterDescription(name, ReadInterfaceTraits(CLASS_NET, name));
                result.adapters.push_back(std::move(adapter));
            }
        } catch (const std::bad_alloc&) {
            // On any exception the adapters collected so far are dropped, so a partial list is
            // never returned.
            result = {};
            result.status = AdapterListStatus::NoMemory;
        } catch (...) {
            const int code = errno;
            result = {};
            result.status = AdapterListStatus::Exception;
            result.code = code;
        }
        return result;
    }

    std::optional<std::string> ComputerName() override
    {
        auto name = HostName();
        if (name) {
            // Keeps the text before the first dot: "pc.example.org" becomes "pc"; std::min turns
            // npos into the full size, so a name without a dot stays whole.
            name->erase(std::min(name->find('.'), name->size()));
        }
        return name;
    }

    std::string DnsDomain() override
    {
        if (const auto name = HostName()) {
            const size_t dot = name->find('.');
            // A trailing dot as in "pc." leaves no domain and falls through to resolv.conf.
            if (dot != std::string::npos && dot + 1 < name->size()) {
                return name->substr(dot + 1);
            }
        }
        return ParseResolverDomain(ReadTextFile(RESOLV_CONF).value_or(std::string()));
    }

    std::string NetBiosName() override
    {
        // A NetBIOS name is the short host name in capitals, at most 15 characters.
        std::string name = ComputerName().value_or(std::string());
        // A 20-character name keeps its first 15; the unsigned char parameter keeps bytes above
        // 127 from reaching toupper as negative values.
        name.resize(std::min<size_t>(name.size(), 15));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    }

    std::optional<std::vector<std::string>> DnsServers() override
    {
        const auto conf = ReadTextFile(RESOLV_CONF);
        // No resolv.conf at all gives none; one with no name servers gives an empty list.
        if (!conf) {
            return std::nullopt;
        }
        auto servers = ParseNameServers(*conf);
        // Behind systemd-resolved's local stub the real servers are kept elsewhere; a gateway
        // cannot use 127.0.0.53.
        if (!servers.empty() && std::all_of(servers.begin(), servers.end(),
                                            [](const std::string& s) { return s == RESOLVED_STUB; })) {
            // If the upstream file cannot be read, the stub address itself is returned.
            if (const auto upstream = ReadTextFile(RESOLVED_UPSTREAM)) {
                servers = ParseNameServers(*upstream);
            }
        }
        return servers;
    }
};

} // namespace

std::unique_ptr<NetworkInformation> CreateSystemNetworkInformation()
{
    return std::make_unique<LinuxNetworkInformation>();
}

} // namespace quarnel
