/*
 * Runs the set, password and key commands for one gateway. New secrets are read first, the gateway
 * is found by a search, the change goes through GatewayConfigurator, and the outcome is printed as
 * text or JSON. The outcome's number is the exit status. SecretSupply reads each secret at most
 * once and wipes it on destruction. WithKeptAddress and AddressWarnings prepare a set command:
 * they fill in address fields that were not given and warn about subnet and address conflicts
 * before sending.
 */
#include "ConfigCommand.h"

#include "CliPrompter.h"
#include "config/core/ChangeFields.h"
#include "config/core/FieldRules.h"
#include "config/core/V1Secrets.h"
#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "device/V1Messages.h"
#include "GatewayConfigurator.h"
#include "host/ConsoleText.h"
#include "protocol/SecretWipe.h"
#include "SecretInput.h"

#include <cstdio>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quarnel {
namespace {

// One secret, read when first needed and kept (wiped at the end) for a second ask in the same run.
class SecretSupply
{
public:
    // `option` is the secret's option without its -file/-stdin ending, for the no-terminal error.
    SecretSupply(SecretSource source, QString option, QString prompt, QString confirmPrompt = QString())
        : m_source(std::move(source)), m_option(std::move(option)), m_prompt(std::move(prompt)),
          m_confirm(std::move(confirmPrompt))
    {}
    // Wipes a secret that was read when the supply goes out of scope.
    ~SecretSupply()
    {
        if (m_secret) {
            SecretWipe(*m_secret);
        }
    }
    SecretSupply(const SecretSupply&) = delete;
    SecretSupply& operator=(const SecretSupply&) = delete;

    // Only the first call reads; later calls return the same secret, or nothing with the same
    // error. A file is used when named, otherwise a line from standard input, otherwise a terminal
    // prompt, with confirmation when a confirm prompt was given.
    std::optional<std::string> Get()
    {
        if (!m_read) {
            m_read = true;
            SecretResult read = !m_source.file.isEmpty() ? ReadSecretFile(m_source.file)
                                : m_source.stdinLine     ? ReadSecretLine()
                                                         : PromptSecret(m_prompt, m_confirm);
            m_secret = std::move(read.secret);
            m_error = read.error;
            if (!m_secret && m_source.stdinLine) {
                m_error = QStringLiteral("%1-stdin: %2").arg(m_option, m_error);
            }
            // A failed terminal prompt also names the file and stdin options.
            if (!m_secret && m_source.file.isEmpty() && !m_source.stdinLine) {
                m_error += QStringLiteral("; brug %1-file eller %1-stdin").arg(m_option);
            }
        }
        return m_secret;
    }
    const QString& Error() const { return m_error; }

private:
    SecretSource m_source;
    QString m_option;
    QString m_prompt;
    QString m_confirm;
    bool m_read = false;
    std::optional<std::string> m_secret;
    QString m_error;
};

// `changed` and `changedText` say what the command asked to change, in JSON and in words.
void PrintResult(const ConfigCommandOptions& options, const ConfigResult& result, const QJsonObject& changed,
                 const QString& changedText, const QString& key, const QStringList& warnings = {})
{
    // "changed" is an empty object unless the outcome is Done. "key" and "warnings" appear only
    // when non-empty.
    if (options.json) {
        QJsonObject json{{"mac", QString::fromStdString(MacText(options.mac))},
                         {"result", OutcomeKey(result.outcome)},
                         {"messages", QJsonArray::fromStringList(result.messages)},
                         // What the gateway now holds; nothing when it did not take the change.
                         {"changed", result.outcome == ConfigOutcome::Done ? changed : QJsonObject()}};
        if (!key.isEmpty()) {
            json.insert(QStringLiteral("key"), key);
        }
        if (!warnings.isEmpty()) {
            json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
        }
        PrintText(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
        return;
    }
    // The first line is the MAC and the outcome. Multi-line messages stay indented because each
    // newline gets two spaces after it.
    QString text = QStringLiteral("%1: %2\n")
                       .arg(QString::fromStdString(MacText(options.mac)), OutcomeText(result.outcome));
    if (result.outcome == ConfigOutcome::Done && !changedText.isEmpty()) {
        text += QStringLiteral("  %1\n").arg(changedText);
    }
    for (const QString& message : result.messages) {
        text +=
            QStringLiteral("  %1\n").arg(QString(message).replace(QLatin1Char('\n'), QStringLiteral("\n  ")));
    }
    if (!key.isEmpty()) {
        text += QStringLiteral("  krypteringsnøgle: %1\n").arg(key);
    }
    // A script reads what was done on standard output; anything else is for the person.
    PrintText(result.outcome == ConfigOutcome::Done ? stdout : stderr, text);
}

// Usage errors exit with the Invalid outcome's number.
int Usage(const QString& message)
{
    PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(message));
    return static_cast<int>(ConfigOutcome::Invalid);
}

} // namespace

// The new password and a key to set are read before the search, so a missing secret fails without
// contacting the gateway. The access code is read only when the configurator calls the source.
int RunConfigCommand(CQuarnelView& view, CliPrompter& prompter, const ConfigCommandOptions& options)
{
    using Command = ConfigCommandOptions::Command;
    const QString mac = QString::fromStdString(MacText(options.mac));
    SecretSupply access(options.accessCode, QStringLiteral("--password"),
                        QStringLiteral("Adgangskode til %1: ").arg(mac));
    SecretSupply newPassword(options.newPassword, QStringLiteral("--new-password"),
                             QStringLiteral("Ny adgangskode til %1: ").arg(mac),
                             QStringLiteral("Bekræft ny adgangskode: "));
    SecretSupply keyInput(options.key, QStringLiteral("--key"),
                          QStringLiteral("Krypteringsnøgle til %1: ").arg(mac));

    // What is to be written is asked before anything goes out.
    std::string password;
    std::string key;
    // With --remove nothing is read, and the empty password is what goes to ChangePassword.
    if (options.command == Command::Password && !options.removePassword) {
        const std::optional<std::string> typed = newPassword.Get();
        if (!typed) {
            return Usage(newPassword.Error());
        }
        // As the dialogs take it: trailing white space does not count.
        password = TrimTrailingSpace(*typed);
        // An empty line read by mistake must not take the password away unasked.
        if (password.empty()) {
            return Usage(
                QStringLiteral("den nye adgangskode er tom; brug --remove for at fjerne adgangskoden"));
        }
    }
    // For other key actions, key goes to HandleKey empty. After a Done result it is shown as the
    // gateway's key.
    if (options.command == Command::Key && options.keyAction == KeyAction::Set) {
        const std::optional<std::string> typed = keyInput.Get();
        if (!typed) {
            return Usage(keyInput.Error());
        }
        key = *typed;
    }

    GatewayConfigurator configurator(view, prompter);
    // The search is tried 1 + retries times, so the default of 2 retries gives 3 attempts.
    const std::unique_ptr<GatewayRecord> current =
        configurator.Find(options.mac, options.waitMs, 1 + options.config.retries);
    if (!current) {
        PrintResult(
            options,
            {ConfigOutcome::NoAnswer, {QStringLiteral("Gatewayen %1 svarede ikke på søgningen.").arg(mac)}},
            {}, {}, {});
        return static_cast<int>(ConfigOutcome::NoAnswer);
    }
    const AccessCodeSource accessCode = [&access](const MacAddress&) { return access.Get(); };

    ConfigResult result;
    QJsonObject changed;
    QString changedText;
    QString shownKey;
    QStringList warnings;
    switch (options.command) {
    case Command::Set: {
        // Kept addresses are filled in first, so validation, warnings and Apply all see the full
        // address set.
        const GatewayChange change = WithKeptAddress(*current, options.change);
        // Warnings are only worked out for a valid change; Apply runs either way.
        if (ValidateChange(*current, change).isEmpty()) {
            // The gateways and PC network the list compares with, as the list picks them.
            std::function<bool(uint32_t)> onAdapter;
            // onAdapter stays empty when the chosen adapter covers all; otherwise conflicts count
            // only devices on the chosen adapter.
            if (!view.ChosenAdapterHasAll()) {
                onAdapter = [&view](uint32_t device) { return view.IsOnChosenAdapter(device); };
            }
            // The chosen adapter, which the command line never "shows".
            const auto adapter = view.Adapters().find(view.ChosenAdapterIndex());
            // There is no PC network when the chosen index is not in the adapter table.
            const std::optional<PcNetwork> pc =
                adapter != view.Adapters().end() ? PcNetworkOf(adapter->second.info) : std::nullopt;
            warnings = AddressWarnings(change, *current, view.Devices(), pc, onAdapter);
            // Said before anything goes out: the answer may take a while, or not come at all.
            for (const QString& warning : warnings) {
                PrintText(stderr, QStringLiteral("quarnel-cli: advarsel: %1\n").arg(warning));
            }
        }
        result = configurator.Apply(*current, change, accessCode, options.config);
        changed = ChangeAsJson(change);
        changedText = DescribeChange(change);
        break;
    }
    case Command::Password:
        result = configurator.ChangePassword(*current, password, accessCode, options.config);
        changed.insert(QStringLiteral("password"),
                       options.removePassword ? QStringLiteral("removed") : QStringLiteral("set"));
        changedText = options.removePassword ? QStringLiteral("Adgangskoden er fjernet.")
                                             : QStringLiteral("Den nye adgangskode er sat.");
        break;
    case Command::Key:
        result = configurator.HandleKey(*current, options.keyAction, key, accessCode, options.config);
        // The key is shown because the command asks for it: the access system needs the same one.
        if (result.outcome == ConfigOutcome::Done && options.keyAction != KeyAction::Set) {
            // Latin-1 keeps each byte of the key as one character.
            shownKey = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        }
        if (options.keyAction != KeyAction::Show) {
            changed.insert(QStringLiteral("key"), QStringLiteral("set"));
            changedText = QStringLiteral("Krypteringsnøglen er gemt i gatewayen.");
        }
        break;
    }
    // Both secrets are wiped before anything is printed.
    SecretWipe(password);
    SecretWipe(key);
    // A failed access code read overrides the result and becomes a usage error.
    if (!access.Error().isEmpty()) {
        return Usage(access.Error());
    }
    PrintResult(options, result, changed, changedText, shownKey, warnings);
    return static_cast<int>(result.outcome);
}

GatewayChange WithKeptAddress(const GatewayRecord& current, GatewayChange change)
{
    // A v1 gateway always has a fixed address: there is no DHCP flag to send it.
    if (dynamic_cast<const GatewayRecordV2*>(&current) == nullptr && change.dhcp == false) {
        change.dhcp.reset();
    }
    if (change.dhcp.value_or(false) || (!change.ip && !change.netmask && !change.gateway)) {
        return change;
    }
    const auto keep = [](std::optional<QString>& field, uint32_t now) {
        if (!field) {
            field = QString::fromStdString(Ipv4Text(now));
        }
    };
    keep(change.ip, current.m_ip);
    keep(change.netmask, current.m_netmask);
    keep(change.gateway, current.m_gateway);
    return change;
}

QStringList AddressWarnings(const GatewayChange& change, const GatewayRecord& current,
                            const DeviceTable& devices, const std::optional<PcNetwork>& pc,
                            const std::function<bool(uint32_t key)>& onAdapter)
{
    QStringList warnings;
    // The text is trimmed before parsing; unparsable text gives no value, and with no ip value no
    // warnings.
    const auto parse = [](const std::optional<QString>& text) {
        return text ? ParseIpv4Address(text->trimmed().toStdString()) : std::nullopt;
    };
    const std::optional<uint32_t> ip = parse(change.ip);
    if (change.dhcp.value_or(false) || !ip) {
        return warnings;
    }
    const std::optional<uint32_t> netmask = parse(change.netmask);
    const std::optional<uint32_t> gateway = parse(change.gateway);
    // A gateway of 0 is not checked against the new subnet.
    if (netmask && gateway && *gateway != 0 && OutsideSubnet(*gateway, PcNetwork{*ip, *netmask})) {
        warnings << QStringLiteral("Gateway adresse %1 er ikke på det nye subnet (%2, netmaske %3): "
                                   "gatewayen kan ikke nå andre net")
                        .arg(QString::fromStdString(Ipv4Text(*gateway)),
                             QString::fromStdString(Ipv4Text(*ip)),
                             QString::fromStdString(Ipv4Text(*netmask)));
    }
    // The list as it will be after the change: the other gateways as they are, this one moved.
    DeviceTable after;
    // The records are cloned so the real device table is left untouched.
    for (const auto& [key, record] : devices) {
        after.emplace(key, record->Clone());
    }
    const uint32_t key = DeviceKey(current);
    std::unique_ptr<GatewayRecord> moved = current.Clone();
    moved->m_ip = *ip;
    // The entry replaces this gateway's current one, or is added when the gateway was not in the
    // table.
    after.insert_or_assign(key, std::move(moved));
    // Only this gateway's conflicts are reported, one warning per line of their text.
    const GatewayConflicts conflicts = FindGatewayConflicts(after, pc, onAdapter);
    if (const auto found = conflicts.find(key); found != conflicts.end()) {
        for (const QString& line : GatewayConflictText(found->second).split(QLatin1Char('\n'))) {
            warnings << QStringLiteral("IP adresse %1: %2").arg(QString::fromStdString(Ipv4Text(*ip)), line);
        }
    }
    return warnings;
}

} // namespace quarnel
