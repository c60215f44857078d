#pragma once

#include "discovery/core/AdapterChoice.h"
#include "discovery/core/DeviceTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarnel {

// Every gateway that answered since the search started, with the adapters it answered on.
//
// A gateway that answers on several adapters (a bridged network) is stored once, as the adapter
// its requests go out on heard it: the chosen adapter when it heard the gateway, else the
// lowest-numbered that did. What each adapter heard is kept, so that a device elsewhere that
// answers with the same MAC address and other values is told apart from it.
class GatewayTable
{
public:
    GatewayTable() = default;
    GatewayTable(const GatewayTable&) = delete;
    GatewayTable& operator=(const GatewayTable&) = delete;

    // Empties the table and the counts; `adapters` adapters are counted from now on.
    void Clear();
    // Adapters numbered from 0 to `adapters` - 1 are counted; a number outside them is unknown.
    void SetAdapterCount(size_t adapters);
    // The chosen adapter, which a gateway heard on several is shown as, if it heard it.
    void SetChosen(int chosen) { m_chosen = chosen; }
    // Shows every gateway heard on several adapters as the chosen adapter heard it; their rows
    // change.
    void ShowChosen();

    // Takes ownership; replaces what the same adapter heard of the same MAC address before. The
    // record answered on adapter `answeredOn` (UNKNOWN_ADAPTER: one the view does not know);
    // without one it was stored by hand, not answered: it stays where it answered, else it counts
    // as the chosen adapter's.
    void Store(std::unique_ptr<GatewayRecord> record, std::optional<int> answeredOn);

    const DeviceTable& Devices() const { return m_devices; }
    uint64_t Revision(GatewayKey key) const;
    uint64_t LastRevision() const { return m_lastRevision; }
    // The adapters (by number, ascending) the gateway under `key` answered on, unknown ones left
    // out; whether one it answered on is not known too.
    std::vector<int> AnsweredOn(GatewayKey key) const;
    bool HeardOnSeveral(GatewayKey key) const;
    bool Contains(GatewayKey key) const { return m_marks.contains(key); }
    // The adapter the gateway under `key` is shown as: the chosen one when it answered there,
    // else the lowest-numbered it answered on, else UNKNOWN_ADAPTER.
    int Preferred(GatewayKey key) const;
    // Whether the gateway answered on the chosen adapter, or on no adapter the view knows.
    bool IsOnChosen(GatewayKey key) const;
    // Gateways that answered on adapter `number`; those whose adapter is not known.
    size_t Count(int number) const;
    size_t UnknownCount() const { return m_unknownCount; }
    // Whether a count changed since the last call.
    bool TakeCountsChanged() { return std::exchange(m_countsChanged, false); }
    // The counts are to be shown again, as if they had changed (another adapter's share is shown).
    void MarkCountsChanged() { m_countsChanged = true; }

    // The adapters (ascending; UNKNOWN_ADAPTER first) on which the MAC address under `key`
    // answered with different values; empty when all that heard it agree.
    std::vector<int> Disagreeing(GatewayKey key) const;
    std::vector<GatewayKey> DisagreeingKeys() const;

private:
    struct Mark
    {
        uint64_t revision = 0;
        // While one adapter heard it: that one (UNKNOWN_ADAPTER when not known).
        int adapter = UNKNOWN_ADAPTER;
        bool several = false;
    };
    // What the other adapters heard, only of the gateways heard on more than one (an unknown
    // adapter counts as one), by adapter number, ascending. The table holds what `shown` heard; a
    // change of the preferred adapter swaps records, nothing is copied.
    struct HeardOn
    {
        int shown = UNKNOWN_ADAPTER;
        std::vector<std::pair<int, std::unique_ptr<GatewayRecord>>> others;
        bool disagree = false;

        bool Has(int number) const;
    };

    int PreferredOf(GatewayKey key, const Mark& mark) const;
    void ShowPreferred(HeardOn& heard, std::unique_ptr<GatewayRecord>& table, int preferred);

    int m_chosen = -1;
    // Before the tables that draw on it.
    std::pmr::unsynchronized_pool_resource m_nodes;
    DeviceTable m_devices{&m_nodes};
    std::pmr::unordered_map<GatewayKey, Mark> m_marks{&m_nodes};
    std::pmr::unordered_map<GatewayKey, HeardOn> m_heard{&m_nodes};
    uint64_t m_lastRevision = 0;
    std::vector<size_t> m_counts;
    size_t m_unknownCount = 0;
    bool m_countsChanged = false;
};

} // namespace quarnel
