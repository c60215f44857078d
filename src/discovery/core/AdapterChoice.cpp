/*
 * Keeps the table of usable adapters and the user's choice across refreshes of the system's
 * adapter list. Reset numbers the adapters that have an address from 0. Apply matches each known
 * entry against the new list, refreshing it or marking it absent, and appends unmatched new ones
 * under the next number, so numbers are never reused or erased. Every change ends with
 * IndexInterfaces, which NumberOfInterface reads. Present, Chosen and Searched filter the table by
 * the absent list.
 */
#include "discovery/core/AdapterChoice.h"

#include <algorithm>

namespace quarnel {

namespace {

// An adapter without an IPv4 address cannot send: it gets no number, or counts as absent.
bool HasAddress(const NetworkAdapter& adapter)
{
    return adapter.info.address != "0.0.0.0";
}

// The same adapter as the system names it; without a name (a fake, an odd system), by its
// number, else by what a person reads.
bool Same(const NetworkAdapter& a, const NetworkAdapter& b)
{
    // A name on either side decides, so a named adapter never matches an unnamed one, even with
    // the same interface number.
    if (!a.name.empty() || !b.name.empty()) {
        return a.name == b.name;
    }
    if (a.info.interfaceIndex != 0 || b.info.interfaceIndex != 0) {
        return a.info.interfaceIndex == b.info.interfaceIndex;
    }
    return a.info.description == b.info.description;
}

} // namespace

void AdapterChoice::Reset(const std::vector<NetworkAdapter>& adapters)
{
    m_adapters.clear();
    m_absent.clear();
    for (const NetworkAdapter& adapter : adapters) {
        if (HasAddress(adapter)) {
            // Keys run 0, 1, 2 in the order of `adapters`, so the table's size is the next free
            // number.
            m_adapters.emplace(static_cast<int>(m_adapters.size()), adapter);
        }
    }
    IndexInterfaces();
    m_chosen = m_adapters.empty() ? -1 : 0;
}

AdapterChoice::Update AdapterChoice::Apply(const std::vector<NetworkAdapter>& adapters)
{
    // Taken before anything changes, so the caller can compare the chosen adapter before and
    // after.
    Update update{IsPresent(m_chosen), Chosen(), false};
    std::vector<int> absent;
    for (auto& entry : m_adapters) {
        NetworkAdapter& known = entry.second;
        const auto now = std::find_if(adapters.begin(), adapters.end(),
                                      [&known](const NetworkAdapter& a) { return Same(a, known); });
        // An adapter that vanished or lost its address keeps its entry and number; only the absent
        // list marks it.
        if (now == adapters.end() || !HasAddress(*now)) {
            absent.push_back(entry.first);
            continue;
        }
        // Refreshes the address, index and the rest under the same number.
        known = *now;
    }
    const size_t before = m_adapters.size();
    for (const NetworkAdapter& adapter : adapters) {
        if (HasAddress(adapter) && std::none_of(m_adapters.begin(), m_adapters.end(), [&](const auto& entry) {
                return Same(entry.second, adapter);
            })) {
            // Entries are never erased, so the size stays the next unused number: with 0..2 known,
            // a new adapter gets 3.
            m_adapters.emplace(static_cast<int>(m_adapters.size()), adapter);
        }
    }
    update.othersArrived = m_adapters.size() > before;
    // A number absent last time and present now is an adapter that came back; the chosen one
    // coming back does not count.
    for (const int number : m_absent) {
        update.othersArrived = update.othersArrived ||
                               (number != m_chosen && std::find(absent.begin(), absent.end(), number) == absent.end());
    }
    m_absent = std::move(absent);
    IndexInterfaces();
    if (m_chosen < 0 && !m_adapters.empty()) {
        m_chosen = 0;
    }
    return update;
}

void AdapterChoice::IndexInterfaces()
{
    m_byInterface.clear();
    for (const auto& [number, adapter] : m_adapters) {
        // Absent adapters stay indexed, so a late reply on one still finds its number; index 0
        // means the system did not say, so it is left out.
        if (adapter.info.interfaceIndex != 0) {
            m_byInterface.emplace_back(adapter.info.interfaceIndex, number);
        }
    }
}

bool AdapterChoice::IsPresent(int number) const
{
    return m_adapters.contains(number) && std::find(m_absent.begin(), m_absent.end(), number) == m_absent.end();
}

std::optional<AdapterInfo> AdapterChoice::Present(int number) const
{
    const auto found = m_adapters.find(number);
    if (found == m_adapters.end() || !IsPresent(number)) {
        return std::nullopt;
    }
    return found->second.info;
}

std::optional<AdapterInfo> AdapterChoice::Chosen() const
{
    return Present(m_chosen);
}

int AdapterChoice::NumberOfInterface(uint32_t interfaceIndex) const
{
    if (interfaceIndex == 0) {
        // The system did not say, so the reply is put on the chosen adapter.
        return m_chosen >= 0 ? m_chosen : UNKNOWN_ADAPTER;
    }
    // Entries follow number order, so when two adapters share an index the lower number wins.
    for (const auto& [index, number] : m_byInterface) {
        if (index == interfaceIndex) {
            return number;
        }
    }
    return UNKNOWN_ADAPTER;
}

std::vector<AdapterInfo> AdapterChoice::Searched() const
{
    std::vector<AdapterInfo> searched;
    for (const auto& [number, adapter] : m_adapters) {
        if (adapter.canBroadcast && IsPresent(number)) {
            searched.push_back(adapter.info);
        }
    }
    const auto chosen = Chosen();
    // When the chosen adapter cannot broadcast it goes first; when it can, it keeps its place in
    // number order.
    if (chosen && std::find(searched.begin(), searched.end(), *chosen) == searched.end()) {
        searched.insert(searched.begin(), *chosen);
    }
    return searched;
}

} // namespace quarnel
