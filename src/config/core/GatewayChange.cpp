/*
 * Turns a GatewayChange and a ConfigOutcome into what the output shows: a JSON key and a Danish
 * word for the outcome, a JSON object of the fields the change sets, and a one-line Danish summary
 * of them. A field left unset is skipped in both the JSON and the summary, so an empty change
 * gives an empty object and an empty text. Both take the fields in the same order, from
 * description to the DNS servers.
 */
#include "config/core/GatewayChange.h"

namespace quarnel {

// The switch has no default, and NoAnswer breaks out of it, so the final return also serves any
// value outside the four enumerators; a key is always returned.
QLatin1String OutcomeKey(ConfigOutcome outcome)
{
    switch (outcome) {
    case ConfigOutcome::Done:
        return QLatin1String("done");
    case ConfigOutcome::Refused:
        return QLatin1String("refused");
    case ConfigOutcome::Invalid:
        return QLatin1String("invalid");
    case ConfigOutcome::NoAnswer:
        break;
    }
    return QLatin1String("noAnswer");
}

// As in OutcomeKey, the final return covers NoAnswer and any other value, so the summaries always
// get a word.
QString OutcomeText(ConfigOutcome outcome)
{
    switch (outcome) {
    case ConfigOutcome::Done:
        return QStringLiteral("udført");
    case ConfigOutcome::Refused:
        return QStringLiteral("afvist");
    case ConfigOutcome::Invalid:
        return QStringLiteral("ugyldig");
    case ConfigOutcome::NoAnswer:
        break;
    }
    return QStringLiteral("intet svar");
}

QJsonObject ChangeAsJson(const GatewayChange& change)
{
    QJsonObject json;
    // Only a set text is written; a set but empty text still goes in, as "".
    const auto put = [&json](const char* name, const std::optional<QString>& text) {
        if (text) {
            json.insert(QLatin1String(name), *text);
        }
    };
    put("description", change.description);
    put("hostname", change.hostname);
    put("domain", change.domain);
    put("regAddress", change.regAddress);
    if (change.port) {
        // A number where the typed text is one; the text as it was where the check refuses it.
        bool number = false;
        // Spaces around the digits are ignored: " 8080 " becomes the number 8080, while "80a"
        // fails the conversion and is written as the text "80a".
        const uint port = change.port->trimmed().toUInt(&number);
        // The uint goes through qint64, which holds every uint value, to pick QJsonValue's integer
        // constructor.
        json.insert(QStringLiteral("port"),
                    number ? QJsonValue(static_cast<qint64>(port)) : QJsonValue(*change.port));
    }
    if (change.dhcp) {
        json.insert(QStringLiteral("dhcp"), *change.dhcp);
    }
    put("ip", change.ip);
    put("netmask", change.netmask);
    put("gateway", change.gateway);
    if (change.autoDns) {
        json.insert(QStringLiteral("autoDns"), *change.autoDns);
    }
    put("dns1", change.dns1);
    put("dns2", change.dns2);
    return json;
}

QString DescribeChange(const GatewayChange& change)
{
    QStringList parts;
    const auto text = [&parts](const char* label, const std::optional<QString>& value) {
        if (value) {
            // The labels are UTF-8 literals ("Domæne"), hence fromUtf8; each value is quoted,
            // giving e.g. Beskrivelse "Lager nord".
            parts << QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(label), *value);
        }
    };
    text("Beskrivelse", change.description);
    text("Hostnavn", change.hostname);
    text("Domæne", change.domain);
    text("Registreringsadresse", change.regAddress);
    if (change.port) {
        parts << QStringLiteral("Port ") + *change.port;
    }
    if (change.dhcp) {
        parts << (*change.dhcp ? QStringLiteral("DHCP ja") : QStringLiteral("DHCP nej"));
    }
    // Only what the change holds: a value kept from the gateway is named where it is filled in.
    if (change.ip) {
        parts << QStringLiteral("IP adresse ") + *change.ip;
    }
    if (change.netmask) {
        parts << QStringLiteral("Netmaske ") + *change.netmask;
    }
    if (change.gateway) {
        parts << QStringLiteral("Gateway ") + *change.gateway;
    }
    if (change.autoDns) {
        const QString servers =
            QStringList{change.dns1.value_or(QString()), change.dns2.value_or(QString())}.join(
                QLatin1Char(' '));
        parts << (*change.autoDns ? QStringLiteral("DNS auto") : QStringLiteral("DNS ") + servers.trimmed());
    }
    // An empty list joins to an empty text, the empty change's description.
    return parts.join(QStringLiteral(", "));
}

} // namespace quarnel
