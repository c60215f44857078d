// One table of what an installer may type into a gateway's parameters, run through both front
// ends: the parameter dialog's logic (the text typed into its form, OK pressed) and the command
// line's check of the same change. Each row must be refused or accepted alike, in the same Danish
// words, and the words must be the row's: two front ends agreeing on a wrong verdict is a fault too.
#include "config/core/ChangeFields.h"
#include "config/core/FieldRules.h"
#include "device/WireText.h"
#include "LogicHarness.h"
#include "support/RefusalTexts.h"
#include "support/TypedAddressCases.h"
#include "texts/V1Texts.h"
#include "V1Harness.h"

#include <ostream>
#include <QRegularExpression>

namespace quarnel::test {
namespace {

enum class Generation
{
    V1,
    V2
};

// The dialogs' fields; the two radio groups take "dhcp"/"fixed" and "auto"/"fixed".
enum class Field
{
    Description,
    Hostname,
    Domain,
    RegAddress,
    Port,
    Ip,
    Dns2,
    AddressMode,
    DnsMode,
};

struct Row
{
    Generation generation;
    Field field;
    std::string text;                 // UTF-8, as typed
    std::vector<const char*> refused; // the messages, in order; none: the change may be sent
};

void PrintTo(const Row& row, std::ostream* out)
{
    static const char* const names[] = {"description", "hostname", "domain",       "reg-address", "port",
                                        "ip",          "dns2",     "address mode", "dns mode"};
    *out << (row.generation == Generation::V1 ? "v1 " : "v2 ") << names[static_cast<int>(row.field)] << " \""
         << row.text << "\"";
}

std::vector<Row> Rows()
{
    using enum Generation;
    using enum Field;
    std::vector<Row> rows = {
        {V2, Description, "Lager nord", {}},
        {V2, Description, "K\u00e6lder", {}}, // in Windows-1252
        {V2, Description, std::string(32, 'd'), {}},
        {V2, Description, std::string(32, 'd') + "  ", {}}, // trailing blanks are not kept
        {V2, Description, std::string(33, 'd'), {refused::kV2DescriptionTooLong}},
        {V2, Description, "Lager \u2603", {refused::kDescriptionCharacters}},
        {V2, Description, "\u0141\u00f3d\u017a", {refused::kDescriptionCharacters}},
        {V2, Hostname, "lager-1", {}},
        {V2, Hostname, std::string(63, 'h'), {}},
        {V2, Hostname, "lager-1 ", {}},
        {V2, Hostname, std::string(64, 'h'), {refused::kHostnameTooLong}},
        {V2, Hostname, "lager_1", {refused::kHostnameChars}},
        {V2, Hostname, "k\u00e6lder", {refused::kHostnameChars}},
        {V2, Hostname, "lager \u2603", {refused::kHostnameChars}},
        {V2, Domain, "lager.dk", {}},
        {V2, Domain, "-lager.dk", {refused::kDomainStart}},
        {V2, Domain, ".dk", {refused::kDomainStart}},
        {V2, Domain, "lager dk", {refused::kDomainChars}},
        {V2, RegAddress, "server.lager.dk", {}},
        {V2, RegAddress, "192.168.1.5", {}},
        {V2, RegAddress, "10.1", {refused::kRegAddress}},
        {V2, RegAddress, "server.\u2603.dk", {refused::kRegAddressCharacters}},
        {V2, RegAddress, std::string(255, 'r'), {refused::kRegAddressTooLong}},
        {V2, Port, "65535", {}},
        {V2, Port, " 7211 ", {}},
        {V2, Port, "0", {refused::kV2PortRange}},
        {V2, Port, "65536", {refused::kV2PortRange}},
        {V2, Port, "abc", {refused::kV2PortRange}},
        {V2, Port, "", {refused::kV2PortRange}},
        {V2, Dns2, "", {}}, // no second server
        {V2, Dns2, "10.1", {refused::kDns2}},
        {V2, AddressMode, "dhcp", {}},
        {V2, DnsMode, "auto", {refused::kFixedNeedsFixedDns}}, // the address stays fixed
        {V1, Description, "Port 1", {}},
        {V1, Description, "K\u00e6lder", {}},
        {V1, Description, std::string(31, 'd'), {}},
        {V1, Description, std::string(32, 'd'), {refused::kV1DescriptionTooLong}},
        {V1, Description, "Lager \u2603", {refused::kDescriptionCharacters}},
        {V1, Port, "1024", {}},
        {V1, Port, "65535", {}},
        {V1, Port, " 7211 ", {}},
        {V1, Port, "1023", {refused::kV1PortRange}},
        {V1, Port, "0", {refused::kV1PortRange}},
        {V1, Port, "65536", {refused::kV1PortRange}},
        {V1, Port, "abc", {refused::kV1PortRange}},
    };
    for (const TypedAddressCase& typed : kTypedAddressCases) {
        const auto refused = [&](const char* text) {
            return typed.valid ? std::vector<const char*>{} : std::vector{text};
        };
        rows.push_back({V2, Ip, typed.text, refused(refused::kIpAddress)});
        rows.push_back({V1, Ip, typed.text, refused(refused::kIpAddress)});
    }
    return rows;
}

// What one front end made of a row: whether it went (or would go) to the gateway, and what was
// said (UTF-8, so that a failure prints it readably).
struct Verdict
{
    bool accepted = false;
    std::vector<std::string> texts;

    void Said(const QString& text) { texts.push_back(text.toStdString()); }
};

std::vector<std::string> Expected(const Row& row)
{
    return {row.refused.begin(), row.refused.end()};
}

// The text as the dialog's widgets hand it to the logic: Windows-1252, with descriptions and
// registration addresses marked where a character has no such form.
void Type(ParamsVer2Fields& fields, const Row& row)
{
    const QString text = QString::fromStdString(row.text);
    const auto typed = [&](std::string& wire, bool& exact) {
        TypedText converted = ToTypedText(text);
        wire = std::move(converted.wire);
        exact = converted.exact;
    };
    switch (row.field) {
    case Field::Description:
        return typed(fields.description, fields.descriptionExact);
    case Field::RegAddress:
        return typed(fields.regAddress, fields.regAddressExact);
    case Field::Hostname:
        fields.hostname = ToWire(text);
        return;
    case Field::Domain:
        fields.domain = ToWire(text);
        return;
    case Field::Port:
        fields.port = ToWire(text);
        return;
    case Field::Ip:
        fields.ip = ToWire(text);
        return;
    case Field::Dns2:
        fields.dns2 = ToWire(text);
        return;
    case Field::AddressMode:
        fields.addressMode = row.text == "fixed" ? 1 : 0;
        return;
    case Field::DnsMode:
        fields.dnsMode = row.text == "fixed" ? 1 : 0;
        return;
    }
}

void Type(V1ParameterFields& fields, const Row& row)
{
    const QString text = QString::fromStdString(row.text);
    switch (row.field) {
    case Field::Description: {
        TypedText converted = ToTypedText(text);
        fields.description = std::move(converted.wire);
        fields.descriptionExact = converted.exact;
        return;
    }
    case Field::Port:
        fields.port = ToWire(text);
        return;
    case Field::Ip:
        fields.ip = ToWire(text);
        return;
    default:
        FAIL() << "no such field in the v1 dialog";
    }
}

// The same text as a `set` option or a plan cell.
GatewayChange AsChange(const Row& row)
{
    GatewayChange change;
    const QString text = QString::fromStdString(row.text);
    switch (row.field) {
    case Field::Description:
        change.description = text;
        break;
    case Field::Hostname:
        change.hostname = text;
        break;
    case Field::Domain:
        change.domain = text;
        break;
    case Field::RegAddress:
        change.regAddress = text;
        break;
    case Field::Port:
        change.port = text;
        break;
    case Field::Ip:
        change.ip = text;
        break;
    case Field::Dns2:
        change.dns2 = text;
        break;
    case Field::AddressMode:
        change.dhcp = row.text == "dhcp";
        break;
    case Field::DnsMode:
        change.autoDns = row.text == "auto";
        break;
    }
    return change;
}

// A v2 gateway with a fixed address and fixed DNS servers, so that every address field is sent.
GatewayRecordV2 FixedV2Record()
{
    GatewayRecordV2 record = MakeRecord();
    record.SetDhcp(false);
    return record;
}

GatewayRecord V1Record()
{
    GatewayRecord record;
    record.m_type = 2;
    record.m_mac = kGateway;
    record.m_description = "Port 1";
    record.m_ip = 0xC0A8010A;
    record.m_netmask = 0xFFFFFF00;
    record.m_gateway = 0xC0A80101;
    record.m_port = 7211;
    return record;
}

Verdict OnDesktopV2(const Row& row)
{
    Harness dialog(RetryPolicy{1, 800}, FixedV2Record());
    dialog.OpenReady();
    Type(dialog.form.controls, row);
    dialog.logic->OnOk();
    QCoreApplication::processEvents();
    Verdict verdict{!dialog.link.sent.empty(), {}};
    for (const QString& shown : dialog.ShownTexts()) {
        verdict.Said(shown);
    }
    return verdict;
}

Verdict OnDesktopV1(const Row& row)
{
    FakeGatewayLink network;
    const V1DialogLink link{&network, RetryPolicy{1, 800}, false, nullptr};
    ScriptedPrompter prompter;
    FakeParamsForm form;
    ScriptedV1Dialogs dialogs{link, prompter};
    ChangeQNParamsLogic logic(link, prompter, form, dialogs,
                              ChangeQNParamsInputFor(V1Record(), "255.255.255.0", "192.168.1.1"));
    logic.Open();
    Type(form.fields, row);
    logic.OnOk();
    QCoreApplication::processEvents();
    Verdict verdict{!network.sent.empty(), {}};
    for (const PromptMessage& shown : prompter.Shown()) {
        verdict.Said(shown.text);
    }
    return verdict;
}

Verdict OnCommandLine(const Row& row)
{
    const GatewayChange change = AsChange(row);
    const QStringList problems = row.generation == Generation::V1 ? ValidateChange(V1Record(), change)
                                                                  : ValidateChange(FixedV2Record(), change);
    Verdict verdict{problems.isEmpty(), {}};
    // The command line puts the option the message is about in front of the dialog's words.
    static const QRegularExpression option(QStringLiteral("^--[a-z-]+: "));
    for (const QString& problem : problems) {
        verdict.Said(QString(problem).remove(option));
    }
    return verdict;
}

class SameVerdictBothFrontEnds : public ::testing::TestWithParam<Row>
{
};

TEST_P(SameVerdictBothFrontEnds, RefusedOrAcceptedAlikeInTheSameWords)
{
    const Row& row = GetParam();
    const Verdict desktop = row.generation == Generation::V1 ? OnDesktopV1(row) : OnDesktopV2(row);
    const Verdict commandLine = OnCommandLine(row);

    EXPECT_EQ(desktop.accepted, row.refused.empty()) << "the dialog";
    EXPECT_EQ(commandLine.accepted, row.refused.empty()) << "the command line";
    EXPECT_EQ(desktop.texts, Expected(row)) << "the dialog";
    EXPECT_EQ(commandLine.texts, Expected(row)) << "the command line";
}

INSTANTIATE_TEST_SUITE_P(TypedInputs, SameVerdictBothFrontEnds, ::testing::ValuesIn(Rows()));

} // namespace
} // namespace quarnel::test
