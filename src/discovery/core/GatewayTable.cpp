/*
 * Keeps one shown record per gateway key, and a Mark per key with its revision and, while one
 * adapter heard it, that adapter. A key heard on a second adapter gets a HeardOn entry, with the
 * other adapters' records kept beside the shown one. The preferred adapter's record is swapped
 * into view. Per-adapter counts say how many gateways each adapter heard; those heard only where
 * the adapter is unknown are counted apart.
 */
#include "discovery/core/GatewayTable.h"

#include "discovery/core/GatewayConflicts.h"

#include <algorithm>

namespace quarnel {

bool GatewayTable::HeardOn::Has(int number) const
{
    return shown == number ||
           std::any_of(others.begin(), others.end(), [number](const auto& other) { return other.first == number; });
}

// Counts are zeroed but keep their size, and m_lastRevision is not reset, so revisions after a
// clear still exceed earlier ones.
void GatewayTable::Clear()
{
    m_devices.clear();
    m_marks.clear();
    m_heard.clear();
    std::fill(m_counts.begin(), m_counts.end(), 0);
    m_unknownCount = 0;
    m_countsChanged = false;
}

void GatewayTable::SetAdapterCount(size_t adapters)
{
    m_counts.resize(adapters, 0);
}

// Only keys heard on several adapters can change, yet each gets a new revision even when its shown
// record stays.
void GatewayTable::ShowChosen()
{
    for (auto& [key, heard] : m_heard) {
        ShowPreferred(heard, m_devices[key], Preferred(key));
        m_marks[key].revision = ++m_lastRevision;
    }
}

void GatewayTable::Store(std::unique_ptr<GatewayRecord> record, std::optional<int> answeredOn)
{
    if (!record) {
        return;
    }
    const GatewayKey key = KeyOf(*record);
    auto [found, added] = m_marks.try_emplace(key);
    Mark& mark = found->second;
    mark.revision = ++m_lastRevision;
    // This is the adapter shown before this reply; a new key has none.
    const int before = added ? UNKNOWN_ADAPTER : PreferredOf(key, mark);
    // Without an adapter, a new key is put on the chosen one, and a known key stays where it was
    // shown.
    int adapter = answeredOn.value_or(added ? m_chosen : before);
    // After SetAdapterCount(2), adapter 5 or a negative chosen adapter becomes UNKNOWN_ADAPTER.
    if (adapter < 0 || static_cast<size_t>(adapter) >= m_counts.size()) {
        adapter = UNKNOWN_ADAPTER;
    }
    auto heard = mark.several ? m_heard.find(key) : m_heard.end();

    // Counted once per adapter it answered on; a gateway heard only where the view cannot say
    // counts apart.
    if (adapter == UNKNOWN_ADAPTER) {
        m_unknownCount += added ? 1 : 0;
    } else if (added || (heard != m_heard.end() ? !heard->second.Has(adapter) : mark.adapter != adapter)) {
        const bool knownBefore = !added && (heard != m_heard.end() ? !AnsweredOn(key).empty()
                                                                    : mark.adapter != UNKNOWN_ADAPTER);
        // For example, a gateway first heard on no known adapter makes m_unknownCount 1. Heard
        // then on adapter 0, it leaves m_unknownCount 0 and Count(0) 1.
        if (!added && !knownBefore) {
            --m_unknownCount;
        }
        ++m_counts[static_cast<size_t>(adapter)];
        m_countsChanged = true;
    }

    if (heard == m_heard.end()) {
        if (added || before == adapter) {
            // The usual case: one adapter heard it, and its record is the table's.
            mark.adapter = adapter;
            m_devices[key] = std::move(record);
            return;
        }
        // Heard on a second adapter: from now on what each one heard is kept.
        heard = m_heard.try_emplace(key).first;
        heard->second.shown = before;
        mark.several = true;
    }
    HeardOn& entry = heard->second;
    std::unique_ptr<GatewayRecord>& table = m_devices[key];
    if (adapter == entry.shown) {
        table = std::move(record);
    } else {
        // Others stay sorted by adapter number, which lower_bound relies on.
        auto slot = std::lower_bound(entry.others.begin(), entry.others.end(), adapter,
                                     [](const auto& other, int number) { return other.first < number; });
        if (slot != entry.others.end() && slot->first == adapter) {
            slot->second = std::move(record);
        } else {
            entry.others.emplace(slot, adapter, std::move(record));
        }
    }
    ShowPreferred(entry, table, PreferredOf(key, mark));
    const GatewayRecord& shown = *table;
    // This is recomputed on each reply: any other adapter's record that differs from the shown one
    // in a compared field marks the key.
    entry.disagree = std::any_of(entry.others.begin(), entry.others.end(),
                                 [&shown](const auto& other) { return !SameReportedValues(shown, *other.second); });
}

int GatewayTable::PreferredOf(GatewayKey key, const Mark& mark) const
{
    if (!mark.several) {
        return mark.adapter;
    }
    const HeardOn& heard = m_heard.at(key);
    // The chosen adapter wins whenever it heard the gateway.
    if (m_chosen >= 0 && heard.Has(m_chosen)) {
        return m_chosen;
    }
    int lowest = heard.shown;
    for (const auto& [number, record] : heard.others) {
        // The lowest known number wins, and UNKNOWN_ADAPTER is kept only when no adapter is known.
        // Shown 2 with others 1 and 3 gives 1 when the chosen adapter is not among them.
        lowest = lowest == UNKNOWN_ADAPTER ? number : std::min(lowest, number == UNKNOWN_ADAPTER ? lowest : number);
    }
    return lowest;
}

int GatewayTable::Preferred(GatewayKey key) const
{
    const auto found = m_marks.find(key);
    return found != m_marks.end() ? PreferredOf(key, found->second) : UNKNOWN_ADAPTER;
}

void GatewayTable::ShowPreferred(HeardOn& heard, std::unique_ptr<GatewayRecord>& table, int preferred)
{
    if (preferred == heard.shown) {
        return;
    }
    auto slot = std::find_if(heard.others.begin(), heard.others.end(),
                             [preferred](const auto& other) { return other.first == preferred; });
    // A preferred adapter with no record here leaves the view as it is.
    if (slot == heard.others.end()) {
        return;
    }
    // The record shown so far takes the preferred one's place among the others; the order by
    // adapter number is kept.
    std::swap(table, slot->second);
    slot->first = heard.shown;
    heard.shown = preferred;
    // The old shown number may be out of place: shown 0 with others 1 and 2, and preferred 2,
    // leaves others 0 and 1.
    std::sort(heard.others.begin(), heard.others.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

uint64_t GatewayTable::Revision(GatewayKey key) const
{
    const auto found = m_marks.find(key);
    // Revisions start at 1, so 0 means never stored.
    return found != m_marks.end() ? found->second.revision : 0;
}

// Unknown adapters are left out, so a key heard only there gives an empty list.
std::vector<int> GatewayTable::AnsweredOn(GatewayKey key) const
{
    std::vector<int> numbers;
    const auto found = m_marks.find(key);
    if (found == m_marks.end()) {
        return numbers;
    }
    if (!found->second.several) {
        if (found->second.adapter != UNKNOWN_ADAPTER) {
            numbers.push_back(found->second.adapter);
        }
        return numbers;
    }
    const HeardOn& heard = m_heard.at(key);
    if (heard.shown != UNKNOWN_ADAPTER) {
        numbers.push_back(heard.shown);
    }
    for (const auto& [number, record] : heard.others) {
        if (number != UNKNOWN_ADAPTER) {
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool GatewayTable::HeardOnSeveral(GatewayKey key) const
{
    const auto found = m_marks.find(key);
    return found != m_marks.end() && found->second.several;
}

bool GatewayTable::IsOnChosen(GatewayKey key) const
{
    const auto found = m_marks.find(key);
    if (found == m_marks.end()) {
        return false;
    }
    if (!found->second.several) {
        // A key with no known adapter counts as on the chosen one, both here and for several
        // adapters below.
        return found->second.adapter == UNKNOWN_ADAPTER || found->second.adapter == m_chosen;
    }
    const std::vector<int> numbers = AnsweredOn(key);
    return numbers.empty() || (m_chosen >= 0 && std::find(numbers.begin(), numbers.end(), m_chosen) != numbers.end());
}

size_t GatewayTable::Count(int number) const
{
    // Out-of-range numbers give 0, and gateways on an unknown adapter are in no count.
    return number >= 0 && static_cast<size_t>(number) < m_counts.size() ? m_counts[static_cast<size_t>(number)] : 0;
}

std::vector<int> GatewayTable::Disagreeing(GatewayKey key) const
{
    std::vector<int> adapters;
    const auto heard = m_heard.find(key);
    if (heard != m_heard.end() && heard->second.disagree) {
        // Every adapter holding a record, the shown one included, is listed in ascending order;
        // the list is empty when the key agrees everywhere.
        adapters.push_back(heard->second.shown);
        for (const auto& [adapter, record] : heard->second.others) {
            adapters.push_back(adapter);
        }
        std::sort(adapters.begin(), adapters.end());
    }
    return adapters;
}

std::vector<GatewayKey> GatewayTable::DisagreeingKeys() const
{
    std::vector<GatewayKey> keys;
    for (const auto& [key, heard] : m_heard) {
        if (heard.disagree) {
            keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace quarnel
