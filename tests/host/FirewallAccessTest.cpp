// The Windows firewall rule check and repair on an in-memory rule collection: which rules count,
// which are removed, and the rule that takes their place.
#include "host/FirewallAccess.h"

#include "host/ExecutablePath.h"
#include "host/FirewallTexts.h"
#include "host/WindowsFirewallCheck.h"
#include "support/FakeFirewall.h"

#include <gtest/gtest.h>
#include <map>

namespace quarnel::test {
namespace {

// The path the rules must name; Rule gives every rule this application unless told otherwise.
const std::string PROGRAM = "C:\\Programmer\\Quarnel\\Quarnel.exe";

// Sets only name and application. The first case shows that the fake's defaults for every other
// field make a rule that counts as full cover.
FakeRuleData Rule(std::string name, std::string application = PROGRAM)
{
    FakeRuleData rule;
    rule.name = std::move(name);
    rule.application = std::move(application);
    return rule;
}

// Starts from Rule(name) and lets the lambda change fields, so each case states only how it
// differs.
template <typename Change> FakeRuleData RuleWith(std::string name, Change change)
{
    FakeRuleData rule = Rule(std::move(name));
    change(rule);
    return rule;
}

// One scenario: its rules, the expected check result and, when not covered, the names left after
// repair.
struct RuleCase
{
    const char* name;
    std::vector<FakeRuleData> rules;
    bool covered;                   // RulesCoverAllProfiles
    std::vector<std::string> after; // rule names after ReplaceRules (run only when not covered)
    std::string program = PROGRAM;
    // Index of the element the fake cannot fetch; the walk over rules stops there.
    std::optional<size_t> brokenElement = {};
};

// Rule names in collection order, used to compare the state before and after a call.
std::vector<std::string> Names(const FakeFirewallState& state)
{
    std::vector<std::string> names;
    for (const auto& rule : state.rules) {
        names.push_back(rule->name);
    }
    return names;
}

TEST(FirewallAccess, WhichRulesCountAndWhichAreReplaced)
{
    // Example: DOMAIN|PRIVATE plus PUBLIC together cover all profiles, so covered is true. DOMAIN
    // and PRIVATE alone leave public out, so both rules are removed and the new one takes their
    // place. In every uncovered case the names after repair end with the added Quarnel.exe.
    const RuleCase cases[] = {
        {"one allowing rule for all profiles", {Rule("a")}, true, {}},
        {"two rules that together cover all profiles",
         {RuleWith("a", [](auto& r) { r.profiles = FW_PROFILE_DOMAIN | FW_PROFILE_PRIVATE; }),
          RuleWith("b", [](auto& r) { r.profiles = FW_PROFILE_PUBLIC; })},
         true,
         {}},
        {"two rules that leave the public profile out",
         {RuleWith("a", [](auto& r) { r.profiles = FW_PROFILE_DOMAIN; }),
          RuleWith("b", [](auto& r) { r.profiles = FW_PROFILE_PRIVATE; })},
         false,
         {"Quarnel.exe"}},
        {"an allowing rule and a blocking one: both go",
         {Rule("a"), RuleWith("b", [](auto& r) { r.action = FW_ACTION_BLOCK; })},
         false,
         {"Quarnel.exe"}},
        {"disabled, outbound and TCP rules neither count nor go",
         {RuleWith("off", [](auto& r) { r.enabled = false; }),
          RuleWith("out", [](auto& r) { r.direction = 2; }),
          RuleWith("tcp", [](auto& r) { r.protocol = 6; })},
         false,
         {"off", "out", "tcp", "Quarnel.exe"}},
        {"another letter case of the path counts",
         {Rule("a", "c:\\PROGRAMMER\\quarnel\\QUARNEL.EXE")},
         true,
         {}},
        {"Danish capitals fold as well",
         {Rule("a", "C:\\PROGRAMMER\\ÆBLE-ØST-ÅEN\\QUARNEL.EXE")},
         true,
         {},
         "C:\\programmer\\æble-øst-åen\\quarnel.exe"},
        {"a copy in another folder neither counts nor goes",
         {Rule("copy", "C:\\Gammel\\Quarnel.exe")},
         false,
         {"copy", "Quarnel.exe"}},
        {"on a network drive the drive-letter rule does not match the universal path",
         {Rule("drive", "Z:\\Quarnel.exe")},
         false,
         {"drive", "Quarnel.exe"},
         "\\\\server\\deling\\Quarnel.exe"},
        {"an unreadable application name is skipped, the walk goes on",
         {RuleWith("blind", [](auto& r) { r.application.reset(); }), Rule("a")},
         true,
         {}},
        {"unreadable protocol, direction or state: not collected, not removed",
         {RuleWith("p", [](auto& r) { r.protocol.reset(); }),
          RuleWith("d", [](auto& r) { r.direction.reset(); }),
          RuleWith("e", [](auto& r) { r.enabled.reset(); })},
         false,
         {"p", "d", "e", "Quarnel.exe"}},
        {"unreadable action counts as allowing, unreadable profiles add nothing",
         {RuleWith("a", [](auto& r) { r.action.reset(); }),
          RuleWith("b", [](auto& r) { r.profiles.reset(); })},
         true,
         {}},
        {"the walk ends at the first element it cannot fetch",
         {RuleWith("before", [](auto& r) { r.profiles = FW_PROFILE_DOMAIN; }), Rule("after")},
         false,
         {"after", "Quarnel.exe"},
         PROGRAM,
         1},
        {"a blocking rule stops the count even after full cover",
         {Rule("a"), RuleWith("block", [](auto& r) { r.action = FW_ACTION_BLOCK; }), Rule("c")},
         false,
         {"Quarnel.exe"}},
        {"a rule whose name cannot be set stays",
         {RuleWith("stuck",
                   [](auto& r) {
                       // The fake refuses a new name for this rule. The case expects the blocking
                       // rule to stay, yet the new rule is still added.
                       r.nameSettable = false;
                       r.action = FW_ACTION_BLOCK;
                   })},
         false,
         {"stuck", "Quarnel.exe"}},
        {"no rules at all", {}, false, {"Quarnel.exe"}},
    };
    // For each case the check must leave the collection untouched, and ReplaceRules runs only when
    // the rules do not cover all profiles.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFirewallState state;
        for (const FakeRuleData& rule : c.rules) {
            state.rules.push_back(std::make_shared<FakeRuleData>(rule));
        }
        // With index 1, "after" is never seen, so only the domain-only "before" counts. It is
        // removed and replaced, while "after" stays.
        state.brokenElement = c.brokenElement;
        const std::vector<std::string> before = Names(state);
        int made = 0;
        // The third argument supplies names in call order (tmp1, tmp2, …) in place of random ones.
        FirewallAccess access(c.program, std::make_unique<FakePolicy>(state),
                              [&made]() { return "tmp" + std::to_string(++made); });

        EXPECT_EQ(access.RulesCoverAllProfiles(), c.covered);
        EXPECT_EQ(Names(state), before) << "the check changes nothing";
        if (!c.covered) {
            EXPECT_TRUE(access.ReplaceRules());
            EXPECT_EQ(Names(state), c.after);
            // The last rule is the new one and names the given program, also in the case-fold and
            // universal-path cases.
            EXPECT_EQ(state.rules.back()->application, c.program);
        }
    }
}

TEST(FirewallAccess, NewRuleIsFilledInTheFixedOrder)
{
    FakeFirewallState state;
    FirewallAccess access(PROGRAM, std::make_unique<FakePolicy>(state));
    ASSERT_TRUE(access.ReplaceRules());
    ASSERT_EQ(state.rules.size(), 1u);
    const FakeRuleData& added = *state.rules.front();
    // The fake records each property in the order it is set; the test expects this exact sequence.
    EXPECT_EQ(added.setOrder,
              (std::vector<std::string>{"Name", "Description", "ApplicationName", "Protocol", "LocalPorts",
                                        "Direction", "Grouping", "Profiles", "Action", "Enabled"}));
    EXPECT_EQ(added.name, "Quarnel.exe");
    EXPECT_EQ(added.description, "Allow inbound network traffic to Quarnel via UDP protocol");
    EXPECT_EQ(added.application, PROGRAM);
    EXPECT_EQ(added.protocol, 17);
    EXPECT_EQ(added.localPorts, "*");
    EXPECT_EQ(added.direction, 1);
    EXPECT_EQ(added.grouping, "Quarnel UDP inbound rule");
    // Together with protocol 17 (UDP) and the all-profiles value 7, this is the rule that by
    // itself passes RulesCoverAllProfiles below.
    EXPECT_EQ(added.profiles, 7);
    EXPECT_EQ(added.action, 1);
    EXPECT_EQ(added.enabled, true);
    EXPECT_TRUE(access.RulesCoverAllProfiles());
}

TEST(FirewallAccess, FailuresAnswerFalse)
{
    // Each case breaks one step of the fake. Both calls must answer false, and no rule may be left
    // in the collection.
    const std::pair<const char*, void (*)(FakeFirewallState&)> cases[] = {
        {"collection unreadable", [](FakeFirewallState& s) { s.collectionReadable = false; }},
        {"no rule object", [](FakeFirewallState& s) { s.canCreate = false; }},
        {"add refused (no administrator rights)", [](FakeFirewallState& s) { s.canAdd = false; }},
        // A rule without its application would let UDP reach every program.
        {"application name refused", [](FakeFirewallState& s) { s.unsettableProperty = "ApplicationName"; }},
        {"profiles refused", [](FakeFirewallState& s) { s.unsettableProperty = "Profiles"; }},
    };
    for (const auto& [name, breakIt] : cases) {
        SCOPED_TRACE(name);
        FakeFirewallState state;
        breakIt(state);
        FirewallAccess access(PROGRAM, std::make_unique<FakePolicy>(state));
        EXPECT_FALSE(access.RulesCoverAllProfiles());
        EXPECT_FALSE(access.ReplaceRules());
        EXPECT_TRUE(state.rules.empty());
    }

    // A null policy answers false to both calls as well.
    FirewallAccess withoutPolicy(PROGRAM, nullptr);
    EXPECT_FALSE(withoutPolicy.RulesCoverAllProfiles());
    EXPECT_FALSE(withoutPolicy.ReplaceRules());
}

// GetModuleFileName can fail, leaving no path. Compared with an empty path, a rule that names no
// program would count as the program's own, and the repair would remove it and add a rule that
// lets UDP reach every program: without a path the firewall is neither asked nor changed.
TEST(FirewallAccess, WithoutTheProgramsPathNothingIsCheckedOrRepaired)
{
    const std::pair<const char*, std::vector<FakeRuleData>> cases[] = {
        {"a rule that names no program", {Rule("any", "")}},
        {"a blocking rule that names no program",
         {RuleWith("block",
                   [](auto& r) {
                       r.application = "";
                       r.action = FW_ACTION_BLOCK;
                   })}},
        {"a rule whose application cannot be read",
         {RuleWith("blind", [](auto& r) { r.application.reset(); })}},
        {"another program's rule", {Rule("other", "C:\\Andet\\Program.exe")}},
        {"no rules at all", {}},
    };
    for (const auto& [name, rules] : cases) {
        SCOPED_TRACE(name);
        FakeFirewallState state;
        for (const FakeRuleData& rule : rules) {
            state.rules.push_back(std::make_shared<FakeRuleData>(rule));
        }
        const std::vector<std::string> before = Names(state);

        // With an empty program path neither call changes the rules, including a rule that names
        // no program.
        FirewallAccess access("", std::make_unique<FakePolicy>(state));
        EXPECT_FALSE(access.RulesCoverAllProfiles());
        EXPECT_FALSE(access.ReplaceRules());
        EXPECT_EQ(Names(state), before);

        int opened = 0;
        // The factory counts how often it is called; with an empty path the check must answer
        // Unknown without calling it.
        WindowsFirewallCheck check("", [&]() {
            ++opened;
            return std::make_unique<FakePolicy>(state);
        });
        // Check and Open must give the same Unknown verdict and warning.
        for (const FirewallVerdict& verdict : {check.Check("eth0"), check.Open("eth0")}) {
            EXPECT_EQ(verdict.state, FirewallState::Unknown);
            EXPECT_EQ(verdict.warning, WindowsFirewallUnknownWarning());
        }
        EXPECT_EQ(opened, 0) << "the firewall is not even opened";
        EXPECT_EQ(Names(state), before);
    }
}

TEST(FirewallAccess, RandomNamesAreThirtyLettersOrDigitsAndDiffer)
{
    const std::string first = MakeRandomName();
    EXPECT_EQ(first.size(), 30u);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
    // Two equal names are possible in principle, but among 62^30 choices a clash is too unlikely
    // to matter.
    EXPECT_NE(MakeRandomName(), first);
}

// A path counts as a network path only when a universal name is entered for it. UniversalName uses
// map::at, which throws for a path that is not in the map.
class FakePathSystem final : public PathSystem
{
public:
    bool IsNetworkPath(const std::string& path) override { return universal.count(path) > 0; }
    std::optional<std::string> UniversalName(const std::string& path) override { return universal.at(path); }
    std::map<std::string, std::optional<std::string>> universal;
};

TEST(ExecutablePath, DotSegmentsGoAndNetworkDrivesBecomeUniversal)
{
    FakePathSystem system;
    system.universal["Z:\\Quarnel.exe"] = "\\\\server\\deling\\Quarnel.exe";
    // A network path whose conversion fails, so the module path stays as given.
    system.universal["Y:\\Quarnel.exe"] = std::nullopt;
    const std::pair<std::string, std::string> cases[] = {
        {PROGRAM, PROGRAM},
        {"C:\\Programmer\\.\\Quarnel\\.\\Quarnel.exe", PROGRAM},
        {"Z:\\.\\Quarnel.exe", "\\\\server\\deling\\Quarnel.exe"},
        {"Y:\\Quarnel.exe", "Y:\\Quarnel.exe"}, // the conversion failed: left as it is
        {"C:\\Quarnel.\\x.exe", "C:\\Quarnel.\\x.exe"},
    };
    for (const auto& [module, expected] : cases) {
        EXPECT_EQ(BuildExecutablePath(module, system), expected) << module;
    }
}

TEST(WindowsFirewallCheck, ClosedFirewallWarnsWithTheExecutablePath)
{
    FakeFirewallState state;
    state.canAdd = false;
    int opened = 0;
    WindowsFirewallCheck check(PROGRAM, [&]() {
        ++opened;
        return std::make_unique<FakePolicy>(state);
    });
    // With no rules nothing covers, and with canAdd false Open cannot add a rule, so both calls
    // report NotAllowed.
    const FirewallVerdict checked = check.Check("eth0");
    EXPECT_EQ(checked.state, FirewallState::NotAllowed);
    const FirewallVerdict opened_ = check.Open("eth0");
    EXPECT_EQ(opened_.state, FirewallState::NotAllowed);
    EXPECT_EQ(
        opened_.warning,
        "Der er ikke fuldt åbnet for 'C:\\Programmer\\Quarnel\\Quarnel.exe' i Windows' firewall. \r\n\r\n"
        "Højreklik på Quarnel og kør programmet som administrator for at forsøge at åbne i "
        "firewallen.\r\n\r\n"
        "Hvis programmet allerede kører som administrator, kunne der ikke åbnes i firewallen. "
        "Tilføj i så fald manuelt en regel for programmet i firewallen, så der kan modtages data via "
        "UDP-protokollen i alle profilerne (offentlig, domæne og privat).");
    // Each Check and each Open calls the factory once, so the state is never kept between
    // questions.
    EXPECT_EQ(opened, 2) << "each question opens the firewall afresh";
    // The verdict does not depend on the adapter name, as the eth1 check below also shows.
    EXPECT_FALSE(check.DependsOnAdapter());

    // Once adding works, Open creates the rule, and a later Check on another adapter finds it.
    state.canAdd = true;
    EXPECT_EQ(check.Open("eth0").state, FirewallState::Allowed);
    EXPECT_EQ(check.Check("eth1").state, FirewallState::Allowed);
}

TEST(WindowsFirewallCheck, UnreachableFirewallIsNotAllowed)
{
    // A factory that yields no policy gives NotAllowed, unlike an empty program path, which gives
    // Unknown.
    WindowsFirewallCheck check(PROGRAM, []() { return nullptr; });
    EXPECT_EQ(check.Check("").state, FirewallState::NotAllowed);
    EXPECT_EQ(check.Open("").state, FirewallState::NotAllowed);
}

} // namespace
} // namespace quarnel::test
