/*
 * Tests the field rules that the dialogs, the command line and plans share: port parsing,
 * trimming, taking an address from the PC's network, new-password checks and which fields a v1
 * gateway has. It also tests the Danish texts for each FieldProblem. A FieldProblem carries a
 * code, a field, the gateway kind and, where a limit applies, a low and high bound, and the texts
 * take their numbers from those bounds.
 */
#include "config/core/FieldRules.h"

#include "config/core/ChangeFields.h"
#include "config/core/ParamsVer2Rules.h"
#include "support/RefusalTexts.h"
#include "texts/ProblemTexts.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

constexpr GatewayKind V1 = GatewayKind::V1;
constexpr GatewayKind V2 = GatewayKind::V2;

// One port rule for both gateways; they differ in the lowest port alone. White space around the
// digits is what a trim would take away, wherever the text came from.
TEST(FieldRules, OnePortRuleWithItsMinimum)
{
    // A port is plain decimal, with surrounding white space trimmed and leading zeros allowed. A
    // sign, a hex prefix, an inner space, trailing letters, zero and anything above 65535 are
    // refused, even values too big for any integer type. The kinds differ only from 1 to 1023, as
    // 00080 shows.
    const struct
    {
        const char* text;
        std::optional<uint16_t> v2;
        std::optional<uint16_t> v1;
    } cases[] = {
        {"7211", 7211, 7211},
        {" 7211 ", 7211, 7211},
        {"7211\n", 7211, 7211},
        {"\t7211\r\n", 7211, 7211},
        {"00080", 80, std::nullopt},
        {"007211", 7211, 7211},
        {"1", 1, std::nullopt},
        {"1023", 1023, std::nullopt},
        {"1024", 1024, 1024},
        {"65535", 65535, 65535},
        {"65536", std::nullopt, std::nullopt},
        {"123456", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {"72 11", std::nullopt, std::nullopt},
        {"7211x", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"+80", std::nullopt, std::nullopt},
        {"0x50", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(ParsePort(c.text, V2_PORT_MIN), c.v2);
        EXPECT_EQ(ParsePort(c.text, V1_PORT_MIN), c.v1);
        // The check refuses exactly what the parser refuses.
        V1ParameterFields v1{"", "10.0.0.2", "255.255.255.0", "10.0.0.1", c.text};
        // The other v1 fields hold valid values, so only the port decides whether problems appear,
        // and that problem carries the bounds 1024 and 65535.
        const std::vector<FieldProblem> v1Problems = V1ParameterProblems(v1);
        EXPECT_EQ(v1Problems.empty(), c.v1.has_value());
        if (!v1Problems.empty()) {
            EXPECT_EQ(v1Problems.front(),
                      (FieldProblem{ProblemCode::PortOutOfRange, InputField::Port, V1, 1024, 65535}));
        }
        ParamsVer2Fields v2;
        v2.port = c.text;
        // The default v2 fields likewise leave the port as the only thing that can be refused,
        // here with the bounds 1 and 65535.
        const std::vector<FieldProblem> v2Problems = SaveProblems(v2);
        EXPECT_EQ(v2Problems.empty(), c.v2.has_value());
        if (!v2Problems.empty()) {
            EXPECT_EQ(v2Problems.front(),
                      (FieldProblem{ProblemCode::PortOutOfRange, InputField::Port, V2, 1, 65535}));
        }
    }
}

TEST(FieldRules, TrimTrailingSpaceKeepsLeadingSpace)
{
    // Only trailing white space goes: blank, tab, CR, LF, vertical tab and form feed. Leading
    // blanks stay, and a text of nothing but blanks becomes empty.
    EXPECT_EQ(TrimTrailingSpace("  a b \t\r\n\v\f "), "  a b");
    EXPECT_EQ(TrimTrailingSpace("   "), "");
    EXPECT_EQ(TrimTrailingSpace("\xA0"), "\xA0"); // no-break space is a character here
}

TEST(FieldRules, AddressLikePcTakesTheNetworkFromThePcAndTheHostFromTheField)
{
    const struct
    {
        const char* typed;
        const char* netmask;
        const char* gateway;
        const char* ip;
    } cases[] = {
        {"10.0.0.77", "255.255.255.0", "192.168.1.1", "192.168.1.77"},
        {"", "255.255.255.0", "192.168.1.1", "192.168.1.255"}, // empty field converts to all ones
        {"10.0.3.77", "255.255.0.0", "172.16.9.1", "172.16.3.77"},
        {"10.0.0.77", "255.255.255.0", "", "10.0.0.77"},  // no PC gateway: the field stands in
        {"10.0.0.77", "0.0.0.0", "0.0.0.0", "10.0.0.77"}, // no adapter chosen
    };
    for (const auto& c : cases) {
        // Netmask and gateway come back unchanged, whatever was typed.
        const AddressTexts result = AddressLikePc(c.typed, c.netmask, c.gateway);
        EXPECT_EQ(result.ip, c.ip) << c.typed;
        EXPECT_EQ(result.netmask, c.netmask);
        EXPECT_EQ(result.gateway, c.gateway);
    }
}

// A new password typed twice, as both gateways' dialogs take it.
TEST(FieldRules, NewPasswordTypedTwice)
{
    using P = std::optional<std::string>;
    // These prepared problems carry V1; the V2 cases spell out their own.
    const FieldProblem unstorable{ProblemCode::Unstorable, InputField::Password, V1};
    const FieldProblem differ{ProblemCode::Differ, InputField::NewPasswords, V1};
    const FieldProblem tooLong{ProblemCode::TooLong, InputField::Password, V1, 0, 31};
    // Trailing blanks are trimmed before the two entries are compared, leading ones are not. An
    // unstorable confirmation counts as a mismatch, and v1 stops at 31 characters while 64 still
    // pass on v2. On any problem the password comes back empty.
    const struct
    {
        const char* name;
        GatewayKind kind;
        P typed;
        P confirmation;
        std::optional<FieldProblem> problem;
        std::string password;
    } cases[] = {
        {"same", V1, "ny", "ny", std::nullopt, "ny"},
        {"trailing blanks do not count", V2, "ny \t", "ny", std::nullopt, "ny"},
        {"leading blanks do", V2, " ny", "ny",
         FieldProblem{ProblemCode::Differ, InputField::NewPasswords, V2}, ""},
        {"both empty: a removal", V1, "", "", std::nullopt, ""},
        {"differ", V1, "ny", "nu", differ, ""},
        {"unstorable first", V1, std::nullopt, "ny", unstorable, ""},
        {"unstorable confirmation", V1, "ny", std::nullopt, differ, ""},
        {"v1 holds 31 characters", V1, std::string(31, 'p'), std::string(31, 'p'), std::nullopt,
         std::string(31, 'p')},
        {"v1 holds no more", V1, std::string(32, 'p'), std::string(32, 'p'), tooLong, ""},
        {"v2 has no such limit", V2, std::string(64, 'p'), std::string(64, 'p'), std::nullopt,
         std::string(64, 'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NewPasswordCheck check = CheckNewPassword(c.typed, c.confirmation, c.kind);
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.password, c.password);
    }
}

// Every problem code once, in the words the user reads; the numbers come from the problem.
TEST(ProblemTexts, EachProblemInDanish)
{
    using C = ProblemCode;
    using F = InputField;
    // Some codes share a text: TooLong on Key reads the same as Unstorable on Key. OnlyOnV2 is
    // compared with its literal words.
    const struct
    {
        FieldProblem problem;
        const char* text;
    } cases[] = {
        {{C::NotAnAddress, F::Ip, V2}, refused::kIpAddress},
        {{C::NotAnAddress, F::Netmask, V1}, refused::kNetmask},
        {{C::NotAnAddress, F::Gateway, V2}, refused::kGateway},
        {{C::NotAnAddress, F::Dns1, V2}, refused::kDns1},
        {{C::NotAnAddress, F::Dns2, V2}, refused::kDns2},
        {{C::LooksLikeAddress, F::RegAddress, V2}, refused::kRegAddress},
        {{C::Unstorable, F::Description, V1}, refused::kDescriptionCharacters},
        {{C::Unstorable, F::RegAddress, V2}, refused::kRegAddressCharacters},
        {{C::Unstorable, F::Password, V2}, refused::kPasswordCharacters},
        {{C::Unstorable, F::Key, V1}, refused::kKeyCharacters},
        {{C::TooLong, F::Description, V1, 0, 31}, refused::kV1DescriptionTooLong},
        {{C::TooLong, F::Description, V2, 0, 32}, refused::kV2DescriptionTooLong},
        {{C::TooLong, F::RegAddress, V2, 0, 254}, refused::kRegAddressTooLong},
        {{C::TooLong, F::Hostname, V2, 0, 63}, refused::kHostnameTooLong},
        {{C::TooLong, F::HostnameAndDomain, V2, 0, 253}, refused::kTooLong},
        {{C::TooLong, F::Password, V1, 0, 31}, refused::kPasswordTooLong},
        {{C::TooLong, F::Key, V1, 0, 16}, refused::kKeyCharacters},
        {{C::PortOutOfRange, F::Port, V1, 1024, 65535}, refused::kV1PortRange},
        {{C::PortOutOfRange, F::Port, V2, 1, 65535}, refused::kV2PortRange},
        {{C::FixedNeedsFixedDns, F::AddressAndDns, V2}, refused::kFixedNeedsFixedDns},
        {{C::BadStart, F::Domain, V2}, refused::kDomainStart},
        {{C::BadCharacters, F::Domain, V2}, refused::kDomainChars},
        {{C::BadCharacters, F::Hostname, V2}, refused::kHostnameChars},
        {{C::Differ, F::NewPasswords, V2}, refused::kPasswordMismatch},
        {{C::OnlyOnV2, F::Hostname, V1}, "findes kun på v2-gateways"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProblemText(c.problem), c.text);
    }
    // A limit changed is a text changed.
    EXPECT_EQ(ProblemText({C::PortOutOfRange, F::Port, V1, 2000, 9000}),
              "Angiv et heltal mellem 2000 og 9000.");
}

// The command line and a plan name the field where a dialog names its label; the problem is the same.
TEST(ProblemTexts, NamedByTheFrontEnd)
{
    // NamedProblemText puts the given name and a colon before the text, and an empty name leaves
    // the bare text.
    const FieldProblem port{ProblemCode::PortOutOfRange, InputField::Port, V1, 1024, 65535};
    const FieldProblem hostname{ProblemCode::OnlyOnV2, InputField::Hostname, V1};
    const FieldProblem dhcp{ProblemCode::OnlyOnV2, InputField::Dhcp, V1};
    const FieldProblem both{ProblemCode::FixedNeedsFixedDns, InputField::AddressAndDns, V2};
    const std::string mac = "00:1a:58:00:01:02";
    EXPECT_EQ(NamedProblemText(port, "--port", mac), "--port: Angiv et heltal mellem 1024 og 65535.");
    EXPECT_EQ(NamedProblemText(port, "Port", mac), "Port: Angiv et heltal mellem 1024 og 65535.");
    // OnlyOnV2 joins the name straight to its phrase, then adds the MAC and that it belongs to a
    // v1 gateway.
    EXPECT_EQ(NamedProblemText(both, "", mac), refused::kFixedNeedsFixedDns);
    EXPECT_EQ(NamedProblemText(hostname, "--hostname", mac),
              "--hostname findes kun på v2-gateways; 00:1a:58:00:01:02 er en v1-gateway");
    // PlanCellProblemText names the column for Hostname, while Dhcp gets its own sentence about
    // DHCP.
    EXPECT_EQ(PlanCellProblemText(hostname, "Hostnavn"), "kolonnen Hostnavn gælder kun v2-gateways");
    EXPECT_EQ(PlanCellProblemText(dhcp, "DHCP"), "en v1-gateway kan ikke hente sin adresse med DHCP");
}

// A plan's cell says in words what a dialog's radio says; its problems name the column and the cell.
TEST(ProblemTexts, PlanCells)
{
    using C = ProblemCode;
    using F = InputField;
    // Where a cell is given, the text quotes it. DhcpWithAddress takes an empty cell, and a port
    // refusal reads the same as in a dialog.
    const struct
    {
        FieldProblem problem;
        const char* column;
        const char* cell;
        const char* text;
    } cases[] = {
        {{C::NotAnAddress, F::Ip, V2},
         "IP adresse",
         "10.0.0.300",
         "IP adresse '10.0.0.300' er ikke en IPv4-adresse"},
        {{C::NotAChoice, F::Dhcp, V2}, "DHCP", "måske", "DHCP skal være ja eller nej, ikke 'måske'"},
        {{C::NotAChoice, F::Dns1, V2, 0, 2},
         "DNS",
         "automatisk",
         "DNS skal være auto eller en eller to IPv4-adresser, ikke 'automatisk'"},
        {{C::TooMany, F::Dns1, V2, 0, 2}, "DNS", "3", "DNS har plads til to servere, ikke 3"},
        {{C::DhcpWithAddress, F::Dhcp, V2},
         "DHCP",
         "",
         "DHCP ja passer ikke med en ny IP adresse, Netmaske eller Gateway"},
        {{C::PortOutOfRange, F::Port, V1, 1024, 65535}, "Port", "80", refused::kV1PortRange},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanCellProblemText(c.problem, c.column, c.cell), c.text);
    }
}

// What a v1 gateway lacks is said once, and both the command line and a plan ask it.
TEST(FieldRules, WhatAV1GatewayLacks)
{
    // The naming, DHCP and DNS fields exist only on v2, while description, addresses and port
    // exist on both.
    for (const InputField field :
         {InputField::Hostname, InputField::Domain, InputField::RegAddress, InputField::Dhcp,
          InputField::AutoDns, InputField::Dns1, InputField::Dns2}) {
        EXPECT_FALSE(V1GatewayHas(field));
    }
    for (const InputField field : {InputField::Description, InputField::Ip, InputField::Netmask,
                                   InputField::Gateway, InputField::Port}) {
        EXPECT_TRUE(V1GatewayHas(field));
    }
}

} // namespace
} // namespace quarnel
