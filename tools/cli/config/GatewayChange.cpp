/*
 * Turns configuration results and gateway changes into the forms the command prints, and reads and
 * writes MAC address text. Outcomes get a fixed JSON key and a Danish word. Changes become a JSON
 * object of only the fields they set, or a one-line Danish summary. PrintText writes any of these
 * as UTF-8 straight to a C stream.
 */
#include "GatewayChange.h"

#include <QRegularExpression>

namespace quarnel {

QLatin1String OutcomeKey(ConfigOutcome outcome)
{
    // NoAnswer, and any value outside the enum, reach the final return and give "noAnswer".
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
    // Unset fields are left out entirely rather than written as null; dhcp and autoDns go in as
    // booleans.
    const auto put = [&json](const char* name, const std::optional<QString>& text) {
        if (text) {
            json.insert(QLatin1String(name), *text);
        }
    };
    put("description", change.description);
    put("hostname", change.hostname);
    put("domain", change.domain);
    put("regAddress", change.regAddress);
    put("port", change.port);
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
            parts << QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(label), *value);
        }
    };
    text("Beskrivelse", change.description);
    text("Hostnavn", change.hostname);
    text("Domæne", change.domain);
    text("Registreringsadresse", change.regAddress);
    // The port is shown without quotes, unlike the text fields.
    if (change.port) {
        parts << QStringLiteral("Port ") + *change.port;
    }
    if (change.dhcp) {
        parts << (*change.dhcp ? QStringLiteral("DHCP ja") : QStringLiteral("DHCP nej"));
    }
    // Netmask and gateway appear only alongside an IP, as empty text when unset.
    if (change.ip) {
        parts << QStringLiteral("IP adresse %1, Netmaske %2, Gateway %3")
                     .arg(*change.ip, change.netmask.value_or(QString()), change.gateway.value_or(QString()));
    }
    if (change.autoDns) {
        const QString servers =
            QStringList{change.dns1.value_or(QString()), change.dns2.value_or(QString())}.join(QLatin1Char(' '));
        parts << (*change.autoDns ? QStringLiteral("DNS auto") : QStringLiteral("DNS ") + servers.trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

QString MacText(const MacAddress& mac)
{
    QStringList bytes;
    // Each byte becomes two lowercase hex digits, joined by colons, as in "00:1a:58:00:01:02".
    for (const uint8_t byte : mac) {
        bytes << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return bytes.join(QLatin1Char(':'));
}

std::optional<MacAddress> ParseMacText(const QString& text)
{
    // Six hex pairs with one separator used throughout. The backreference takes ':', '-' or
    // nothing from the first gap, so "001a58000102" and "00-1a-58-00-01-02" match, but a mix of
    // ':' and '-' does not.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{2}([:-]?)[0-9A-Fa-f]{2}(\\1[0-9A-Fa-f]{2}){4}$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    // With the separators removed, exactly twelve digits remain, read two at a time.
    QString digits = text;
    digits.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    MacAddress mac{};
    for (size_t i = 0; i < mac.size(); ++i) {
        mac[i] = static_cast<uint8_t>(digits.mid(static_cast<qsizetype>(i) * 2, 2).toUInt(nullptr, 16));
    }
    return mac;
}

void PrintText(std::FILE* stream, const QString& text)
{
    // Written as raw UTF-8 bytes with no newline added, and flushed at once so it appears before
    // anything that follows.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace quarnel
