#pragma once

#include "device/MacAddress.h"

#include <optional>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quarnel {

// What one configuration asks of one gateway: the options of a `set` command or one row of a
// plan. A field left unset keeps the gateway's current value. Texts are as the user wrote them
// (UTF-8); they are checked and turned into the gateway's character set where they are sent.
struct GatewayChange
{
    MacAddress mac{};
    std::optional<QString> description;
    std::optional<QString> hostname;
    std::optional<QString> domain;
    std::optional<QString> regAddress;
    std::optional<QString> port; // as typed; checked like the dialogs' port field
    // true: the gateway takes its address by DHCP; false: the fixed address below.
    std::optional<bool> dhcp;
    std::optional<QString> ip;
    std::optional<QString> netmask;
    std::optional<QString> gateway;
    // true: DNS servers from DHCP; false: the fixed servers below (the second may be empty).
    std::optional<bool> autoDns;
    std::optional<QString> dns1;
    std::optional<QString> dns2;

    bool operator==(const GatewayChange&) const = default;

    bool IsEmpty() const
    {
        return !description && !hostname && !domain && !regAddress && !port && !dhcp && !ip && !netmask &&
               !gateway && !autoDns && !dns1 && !dns2;
    }
};

// How a configuration of one gateway ended. The numbers are the CLI's exit codes.
enum class ConfigOutcome
{
    Done = 0,     // sent and acknowledged
    Refused = 1,  // the gateway said no (NAK) or the password was wrong
    Invalid = 2,  // the input failed a check; nothing was sent
    NoAnswer = 3, // no answer, also after the retries
};

struct ConfigResult
{
    ConfigOutcome outcome = ConfigOutcome::NoAnswer;
    QStringList messages; // Danish, the dialogs' texts where the dialogs have one
};

// The outcome's key in JSON output ("done", "refused", "invalid", "noAnswer").
QLatin1String OutcomeKey(ConfigOutcome outcome);
// The outcome as the summaries say it: "udført", "afvist", "ugyldig", "intet svar".
QString OutcomeText(ConfigOutcome outcome);

// The fields a change sets, under the JSON keys of the command line's output.
QJsonObject ChangeAsJson(const GatewayChange& change);
// The fields a change sets, in Danish under the list's column names, e.g.
// `Beskrivelse "Lager nord", DHCP ja`; empty for an empty change.
QString DescribeChange(const GatewayChange& change);

} // namespace quarnel
