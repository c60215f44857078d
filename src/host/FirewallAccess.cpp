#include "host/FirewallAccess.h"

#include <random>

namespace quarnel {

namespace {

constexpr char NAME_ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t RANDOM_NAME_LENGTH = 30;

// Lower-cases the capitals of the Windows-1252 repertoire in UTF-8 text. The firewall's own
// comparison goes through the PC's ANSI code page; a Danish PC's is Windows-1252. Characters
// outside it are compared as they are instead of collapsing to '?' as that conversion would.
std::string FoldCase(const std::string& text)
{
    std::string folded = text;
    for (size_t i = 0; i < folded.size(); ++i) {
        auto byte = static_cast<unsigned char>(folded[i]);
        if (byte >= 'A' && byte <= 'Z') {
            folded[i] = static_cast<char>(byte + ('a' - 'A'));
            continue;
        }
        if (i + 1 >= folded.size() || (byte != 0xC3 && byte != 0xC5)) {
            continue;
        }
        const auto next = static_cast<unsigned char>(folded[i + 1]);
        if (byte == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) { // À-Þ except ×
            folded[i + 1] = static_cast<char>(next + 0x20);
        } else if (byte == 0xC5 && (next == 0x92 || next == 0xA0 || next == 0xBD)) { // Œ Š Ž
            folded[i + 1] = static_cast<char>(next + 1);
        } else if (byte == 0xC5 && next == 0xB8) { // Ÿ becomes ÿ, which lives in the other block
            folded[i] = static_cast<char>(0xC3);
            folded[i + 1] = static_cast<char>(0xBF);
        }
        ++i;
    }
    return folded;
}

} // namespace

std::string MakeRandomName()
{
    // Seeded once: names made within one second must differ as well.
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof(NAME_ALPHABET) - 2);
    std::string name;
    for (size_t i = 0; i < RANDOM_NAME_LENGTH; ++i) {
        name.push_back(NAME_ALPHABET[pick(generator)]);
    }
    return name;
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    return FoldCase(a) == FoldCase(b);
}

FirewallAccess::FirewallAccess(std::string executablePath, std::unique_ptr<FirewallPolicy> policy,
                               RuleNameSource makeName)
    : m_executablePath(std::move(executablePath)), m_policy(std::move(policy)),
      m_makeName(std::move(makeName))
{}

bool FirewallAccess::Matches(FirewallRule& rule) const
{
    const auto application = rule.ApplicationName();
    if (!application || !SamePathIgnoringCase(*application, m_executablePath)) {
        return false;
    }
    const auto protocol = rule.Protocol();
    const auto direction = rule.Direction();
    const auto enabled = rule.Enabled();
    return protocol == FW_PROTOCOL_UDP && direction == FW_DIRECTION_INBOUND && enabled == true;
}

std::vector<std::unique_ptr<FirewallRule>> FirewallAccess::CollectMatchingRules(FirewallRuleCollection& rules)
{
    std::vector<std::unique_ptr<FirewallRule>> matching;
    const auto enumerator = KnowsProgram() ? rules.Enumerate() : nullptr;
    if (!enumerator) {
        return matching;
    }
    while (auto rule = enumerator->Next()) {
        if (Matches(*rule)) {
            matching.push_back(std::move(rule));
        }
    }
    return matching;
}

bool FirewallAccess::RulesCoverAllProfiles()
{
    if (!m_policy || !KnowsProgram()) {
        return false;
    }
    const auto rules = m_policy->Rules();
    if (!rules) {
        return false;
    }
    const auto matching = CollectMatchingRules(*rules);
    long covered = 0;
    for (const auto& rule : matching) {
        // A rule whose action cannot be read is taken as allowing, as its profiles still count.
        if (rule->Action() == FW_ACTION_BLOCK) {
            return false;
        }
        covered |= rule->Profiles().value_or(0);
    }
    return !matching.empty() && (covered & FW_PROFILES_ALL) == FW_PROFILES_ALL;
}

bool FirewallAccess::ReplaceRules()
{
    if (!m_policy || !KnowsProgram()) {
        return false;
    }
    const auto rules = m_policy->Rules();
    if (!rules) {
        return false;
    }
    // The collection removes by name only, and several rules may share a name: a fresh name makes
    // the removal take exactly this rule.
    for (const auto& rule : CollectMatchingRules(*rules)) {
        const std::string name = m_makeName();
        if (rule->SetName(name)) {
            rules->Remove(name);
        }
    }
    return AddProgramRule(*rules);
}

bool FirewallAccess::AddProgramRule(FirewallRuleCollection& rules)
{
    const auto rule = m_policy->CreateRule();
    if (!rule) {
        return false;
    }
    // A property left unset would widen the rule (no application name: every program), so a rule
    // that cannot be filled in completely is not added.
    const bool filled = rule->SetName(FW_RULE_NAME) && rule->SetDescription(FW_RULE_DESCRIPTION) &&
                        rule->SetApplicationName(m_executablePath) && rule->SetProtocol(FW_PROTOCOL_UDP) &&
                        rule->SetLocalPorts(FW_RULE_LOCAL_PORTS) &&
                        rule->SetDirection(FW_DIRECTION_INBOUND) && rule->SetGrouping(FW_RULE_GROUP) &&
                        rule->SetProfiles(FW_PROFILES_ALL) && rule->SetAction(FW_ACTION_ALLOW) &&
                        rule->SetEnabled(true);
    return filled && rules.Add(*rule);
}

} // namespace quarnel
