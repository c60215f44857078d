#pragma once

#include "device/AdapterInfo.h"
#include "discovery/core/NetworkInformation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace quarnel {

// Usable adapters by their number. A number is given when an adapter is first seen and stays its
// own for as long as the program runs, so what was heard on it stays its own when others come
// and go.
using AdapterTable = std::map<int, NetworkAdapter>;

// The adapter a reply arrived on when the view cannot say which: loopback, one that appeared after
// the adapters were read.
inline constexpr int UNKNOWN_ADAPTER = -1;

// The PC's usable adapters and which one the user chose. Knows nothing of gateways or searches.
class AdapterChoice
{
public:
    // Forgets every adapter and the choice; then numbers the usable ones of `adapters` in order
    // and chooses the first.
    void Reset(const std::vector<NetworkAdapter>& adapters);

    struct Update
    {
        // The chosen adapter was there, with an address, before the update.
        bool chosenWasPresent = false;
        std::optional<AdapterInfo> chosenBefore;
        // An adapter other than the chosen one is new, or back.
        bool othersArrived = false;
    };
    // The system's adapters as they are now. Known ones are matched by the system's name and keep
    // their numbers; one that went away or lost its address stays in the table, absent; a new
    // usable one gets the next number. A PC that had none chooses the first that comes.
    Update Apply(const std::vector<NetworkAdapter>& adapters);

    const AdapterTable& Adapters() const { return m_adapters; }
    bool IsPresent(int number) const;
    int ChosenNumber() const { return m_chosen; }
    void Choose(int number) { m_chosen = number; }
    // The chosen adapter while it is present.
    std::optional<AdapterInfo> Chosen() const;
    // The adapter present under `number`, else none.
    std::optional<AdapterInfo> Present(int number) const;
    // The number of the adapter the system numbers `interfaceIndex`; 0 (not told) is the chosen
    // one; UNKNOWN_ADAPTER for one not in the table.
    int NumberOfInterface(uint32_t interfaceIndex) const;
    // The adapters a search goes out on: those present that can broadcast, and the chosen one
    // whatever the system says of it.
    std::vector<AdapterInfo> Searched() const;

private:
    void IndexInterfaces();

    AdapterTable m_adapters;
    std::vector<int> m_absent;
    // The system's interface numbers with the adapters' numbers.
    std::vector<std::pair<uint32_t, int>> m_byInterface;
    int m_chosen = -1;
};

} // namespace quarnel
