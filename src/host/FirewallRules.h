#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quarnel {

// The firewall operations the rule check and repair need, as the Windows firewall offers them,
// so that the logic runs and is tested without Windows. Texts are UTF-8. Every read and write can
// fail on its own (a property the firewall will not give out, a change refused for want of
// rights): reads return nothing, writes false.

// Values of the rule properties the program reads and writes.
constexpr long FW_PROTOCOL_UDP = 17;
constexpr int FW_DIRECTION_INBOUND = 1;
constexpr int FW_ACTION_BLOCK = 0;
constexpr int FW_ACTION_ALLOW = 1;
constexpr long FW_PROFILE_DOMAIN = 1;
constexpr long FW_PROFILE_PRIVATE = 2;
constexpr long FW_PROFILE_PUBLIC = 4;
constexpr long FW_PROFILES_ALL = FW_PROFILE_DOMAIN | FW_PROFILE_PRIVATE | FW_PROFILE_PUBLIC;

class FirewallRule
{
public:
    virtual ~FirewallRule() = default;

    virtual std::optional<std::string> ApplicationName() = 0;
    virtual std::optional<long> Protocol() = 0;
    virtual std::optional<int> Direction() = 0;
    virtual std::optional<bool> Enabled() = 0;
    virtual std::optional<int> Action() = 0;
    virtual std::optional<long> Profiles() = 0;

    virtual bool SetName(const std::string& name) = 0;
    virtual bool SetDescription(const std::string& description) = 0;
    virtual bool SetApplicationName(const std::string& path) = 0;
    virtual bool SetProtocol(long protocol) = 0;
    virtual bool SetLocalPorts(const std::string& ports) = 0;
    virtual bool SetDirection(int direction) = 0;
    virtual bool SetGrouping(const std::string& group) = 0;
    virtual bool SetProfiles(long profiles) = 0;
    virtual bool SetAction(int action) = 0;
    virtual bool SetEnabled(bool enabled) = 0;
};

// Walks the rule collection once, in the firewall's order.
class FirewallRuleEnumerator
{
public:
    virtual ~FirewallRuleEnumerator() = default;
    // The next rule; none at the end and at the first element that cannot be fetched or is not a
    // firewall rule. The firewall gives no way past such an element, so both end the walk.
    virtual std::unique_ptr<FirewallRule> Next() = 0;
};

class FirewallRuleCollection
{
public:
    virtual ~FirewallRuleCollection() = default;
    // None when the walk cannot start.
    virtual std::unique_ptr<FirewallRuleEnumerator> Enumerate() = 0;
    // Takes away every rule that carries `name`.
    virtual bool Remove(const std::string& name) = 0;
    virtual bool Add(FirewallRule& rule) = 0;
};

// The firewall's policy: its rules, and new rule objects to fill in before they are added.
class FirewallPolicy
{
public:
    virtual ~FirewallPolicy() = default;
    // None when the collection cannot be read.
    virtual std::unique_ptr<FirewallRuleCollection> Rules() = 0;
    // None when no rule object can be made.
    virtual std::unique_ptr<FirewallRule> CreateRule() = 0;
};

} // namespace quarnel
