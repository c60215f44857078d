/*
 * Tests drive the firewall interfaces through one FakeFirewallState that they set up and inspect.
 * FakePolicy and FakeCollection hold that state by reference. Rules are shared FakeRuleData
 * records, so a rule created, filled in and added, and the same rule met later in a walk, all read
 * and write one record. Each accepted write is appended to the record's setOrder, which lets a
 * test check both the values the program wrote and the order it wrote them in.
 */
#pragma once

// An in-memory rule collection behind the firewall operations: every property can be made
// unreadable, every change refused, and the walk broken off at any element.
#include "host/FirewallRules.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::test {

// The defaults describe a rule that already exists with readable values. A property left as
// nullopt reads as unreadable.
struct FakeRuleData
{
    std::string name;
    std::optional<std::string> application;
    std::optional<long> protocol = FW_PROTOCOL_UDP;
    std::optional<int> direction = FW_DIRECTION_INBOUND;
    std::optional<bool> enabled = true;
    std::optional<int> action = FW_ACTION_ALLOW;
    std::optional<long> profiles = FW_PROFILES_ALL;
    // When false, SetName fails even though "Name" is not the unsettable property.
    bool nameSettable = true;
    std::string description;
    std::string localPorts;
    std::string grouping;
    std::vector<std::string> setOrder; // the properties written, in order
};

struct FakeFirewallState
{
    std::vector<std::shared_ptr<FakeRuleData>> rules;
    bool collectionReadable = true;
    // The index at which Next starts returning null. For example, with 1, a walk over three rules
    // yields only rule 0.
    std::optional<size_t> brokenElement; // the walk ends here
    bool canAdd = true;
    bool canCreate = true;
    // Only rules made by CreateRule receive this. Rules handed out by a walk refuse nothing.
    std::string unsettableProperty; // a new rule refuses this property
};

class FakeRule final : public FirewallRule
{
public:
    FakeRule(std::shared_ptr<FakeRuleData> data, std::string unsettable = {})
        : m_data(std::move(data)), m_unsettable(std::move(unsettable))
    {}
    // Add uses this to store the same shared record in the state.
    const std::shared_ptr<FakeRuleData>& Data() const { return m_data; }

    std::optional<std::string> ApplicationName() override { return m_data->application; }
    std::optional<long> Protocol() override { return m_data->protocol; }
    std::optional<int> Direction() override { return m_data->direction; }
    std::optional<bool> Enabled() override { return m_data->enabled; }
    std::optional<int> Action() override { return m_data->action; }
    std::optional<long> Profiles() override { return m_data->profiles; }

    bool SetName(const std::string& v) override
    {
        // Because of the short-circuit, a refused name is neither written nor recorded in
        // setOrder.
        return m_data->nameSettable && Set("Name", [&] { m_data->name = v; });
    }
    bool SetDescription(const std::string& v) override
    {
        return Set("Description", [&] { m_data->description = v; });
    }
    bool SetApplicationName(const std::string& v) override
    {
        return Set("ApplicationName", [&] { m_data->application = v; });
    }
    bool SetProtocol(long v) override
    {
        return Set("Protocol", [&] { m_data->protocol = v; });
    }
    bool SetLocalPorts(const std::string& v) override
    {
        return Set("LocalPorts", [&] { m_data->localPorts = v; });
    }
    bool SetDirection(int v) override
    {
        return Set("Direction", [&] { m_data->direction = v; });
    }
    bool SetGrouping(const std::string& v) override
    {
        return Set("Grouping", [&] { m_data->grouping = v; });
    }
    bool SetProfiles(long v) override
    {
        return Set("Profiles", [&] { m_data->profiles = v; });
    }
    bool SetAction(int v) override
    {
        return Set("Action", [&] { m_data->action = v; });
    }
    bool SetEnabled(bool v) override
    {
        return Set("Enabled", [&] { m_data->enabled = v; });
    }

private:
    // Only the one named property is refused. A refused write changes neither the value nor
    // setOrder, and an accepted one records its property name after writing.
    template <typename Write> bool Set(const std::string& property, Write write)
    {
        if (property == m_unsettable) {
            return false;
        }
        write();
        m_data->setOrder.push_back(property);
        return true;
    }

    std::shared_ptr<FakeRuleData> m_data;
    std::string m_unsettable;
};

class FakeEnumerator final : public FirewallRuleEnumerator
{
public:
    // Copies the list of pointers, so adding or removing rules during a walk leaves the walk
    // unchanged. Edits to the shared records still show.
    FakeEnumerator(std::vector<std::shared_ptr<FakeRuleData>> rules, std::optional<size_t> broken)
        : m_rules(std::move(rules)), m_broken(broken)
    {}
    std::unique_ptr<FirewallRule> Next() override
    {
        // With no broken element, m_broken is nullopt and never equals m_next, so the walk runs to
        // the end of the snapshot.
        if (m_next >= m_rules.size() || m_next == m_broken) {
            return nullptr;
        }
        // Each call wraps the record in a new FakeRule that refuses nothing.
        return std::make_unique<FakeRule>(m_rules[m_next++]);
    }

private:
    std::vector<std::shared_ptr<FakeRuleData>> m_rules; // a snapshot, as a live walk would see it
    std::optional<size_t> m_broken;
    size_t m_next = 0;
};

class FakeCollection final : public FirewallRuleCollection
{
public:
    explicit FakeCollection(FakeFirewallState& state) : m_state(state) {}
    std::unique_ptr<FirewallRuleEnumerator> Enumerate() override
    {
        return std::make_unique<FakeEnumerator>(m_state.rules, m_state.brokenElement);
    }
    bool Remove(const std::string& name) override
    {
        // Removes every rule with that name and reports success even when none matched.
        std::erase_if(m_state.rules, [&](const auto& rule) { return rule->name == name; });
        return true;
    }
    bool Add(FirewallRule& rule) override
    {
        if (!m_state.canAdd) {
            return false;
        }
        // The rule must be a FakeRule. Storing its record means later writes through that rule
        // still reach the state.
        m_state.rules.push_back(static_cast<FakeRule&>(rule).Data());
        return true;
    }

private:
    FakeFirewallState& m_state;
};

class FakePolicy final : public FirewallPolicy
{
public:
    explicit FakePolicy(FakeFirewallState& state) : m_state(state) {}
    std::unique_ptr<FirewallRuleCollection> Rules() override
    {
        // A null collection stands for a rule collection that cannot be read.
        if (!m_state.collectionReadable) {
            return nullptr;
        }
        return std::make_unique<FakeCollection>(m_state);
    }
    std::unique_ptr<FirewallRule> CreateRule() override
    {
        if (!m_state.canCreate) {
            return nullptr;
        }
        // A new rule object has nothing of the program's yet.
        auto blank = std::make_shared<FakeRuleData>();
        // Every optional property becomes unreadable until the program sets it. The name and text
        // fields start empty.
        blank->protocol.reset();
        blank->direction.reset();
        blank->enabled.reset();
        blank->action.reset();
        blank->profiles.reset();
        return std::make_unique<FakeRule>(std::move(blank), m_state.unsettableProperty);
    }

private:
    FakeFirewallState& m_state;
};

} // namespace quarnel::test
