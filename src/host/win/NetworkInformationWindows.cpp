/*
 * Answers the network information questions on Windows through the IP helper and computer name
 * calls. ReadAdapters asks GetAdaptersAddresses for the IPv4 adapters and their gateways in a
 * first buffer, retries once with the size the system reports when that is too small, and hands
 * the filled list to AdaptersFrom. DnsServers makes the same two-step request with
 * GetNetworkParams. Failures come back as a status or an empty optional rather than as exceptions.
 */
#include "host/SystemNetworkInformation.h"
#include "host/win/WindowsAdapterList.h"

#include <memory>
#include <new>
#include <windows.h>

namespace quarnel {

namespace {

// Enough for a typical PC's adapters in one request; a larger list is asked for again with the
// size the system names. The buffers come from operator new[], which aligns them for the records
// the system writes there.
constexpr ULONG FIRST_REQUEST_BYTES = 15 * 1024;
// Anycast, multicast and DNS server entries are left out of each adapter record; gateways are
// included.
constexpr ULONG ADAPTER_FLAGS =
    GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

std::optional<std::string> ComputerNameOf(COMPUTER_NAME_FORMAT format)
{
    // The first call, without a buffer, only learns the length, which includes room for the
    // terminating NUL.
    DWORD length = 0;
    ::GetComputerNameExW(format, nullptr, &length);
    if (::GetLastError() != ERROR_MORE_DATA || length == 0) {
        return std::nullopt;
    }
    std::wstring name(length, L'\0');
    if (!::GetComputerNameExW(format, name.data(), &length)) {
        return std::nullopt;
    }
    // The second call sets length to the characters written, without the NUL, so the string is
    // trimmed to the name.
    name.resize(length);
    return ToUtf8(name.c_str());
}

class WindowsNetworkInformation final : public NetworkInformation
{
public:
    AdapterList ReadAdapters() override
    {
        AdapterList result;
        ULONG bytes = FIRST_REQUEST_BYTES;
        std::unique_ptr<unsigned char[]> buffer;
        try {
            buffer = std::make_unique<unsigned char[]>(bytes);
        } catch (const std::bad_alloc&) {
            result.status = AdapterListStatus::NoMemory;
            return result;
        }
        try {
            auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
            ULONG code = ::GetAdaptersAddresses(AF_INET, ADAPTER_FLAGS, nullptr, list, &bytes);
            if (code == ERROR_BUFFER_OVERFLOW) {
                // The first buffer is freed before the larger one is allocated, so both never
                // exist at once.
                buffer.reset();
                try {
                    buffer = std::make_unique<unsigned char[]>(bytes);
                } catch (const std::bad_alloc&) {
                    // A failed allocation of the larger buffer is reported apart from a failed
                    // first one.
                    result.status = AdapterListStatus::NoMemoryRetry;
                    return result;
                }
                list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
                // There is only one retry: should the list grow again between the calls, the
                // overflow code is reported as a failure below.
                code = ::GetAdaptersAddresses(AF_INET, ADAPTER_FLAGS, nullptr, list, &bytes);
            }
            if (code != NO_ERROR) {
                result.status = AdapterListStatus::Failed;
                result.code = static_cast<int>(code);
                return result;
            }
            result.adapters = AdaptersFrom(list);
        } catch (...) {
            // The last system error is kept as the code of the exception, with any partial
            // adapters dropped.
            const auto code = static_cast<int>(::GetLastError());
            result = {};
            result.status = AdapterListStatus::Exception;
            result.code = code;
        }
        return result;
    }

    std::optional<std::string> ComputerName() override
    {
        return ComputerNameOf(ComputerNameNetBIOS);
    }

    std::string DnsDomain() override
    {
        return ComputerNameOf(ComputerNameDnsDomain).value_or(std::string());
    }

    std::string NetBiosName() override
    {
        // The same query as ComputerName, giving an empty name instead of none when it fails.
        return ComputerNameOf(ComputerNameNetBIOS).value_or(std::string());
    }

    std::optional<std::vector<std::string>> DnsServers() override
    {
        try {
            // Starts with room for the fixed record alone; when the system needs more it reports
            // the size, and the call is made once more.
            ULONG bytes = sizeof(FIXED_INFO);
            auto buffer = std::make_unique<unsigned char[]>(bytes);
            DWORD code = ::GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buffer.get()), &bytes);
            if (code == ERROR_BUFFER_OVERFLOW) {
                buffer = std::make_unique<unsigned char[]>(bytes);
                code = ::GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buffer.get()), &bytes);
            }
            if (code != NO_ERROR) {
                return std::nullopt;
            }
            return DnsServersFrom(*reinterpret_cast<const FIXED_INFO*>(buffer.get()));
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
};

} // namespace

std::unique_ptr<NetworkInformation> CreateSystemNetworkInformation()
{
    return std::make_unique<WindowsNetworkInformation>();
}

} // namespace quarnel
