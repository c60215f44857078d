#include "ConfigCommand.h"

#include "CliPrompter.h"
#include "config/core/ChangeFields.h"
#include "config/core/V1Secrets.h"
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
    ~SecretSupply()
    {
        if (m_secret) {
            SecretWipe(*m_secret);
        }
    }
    SecretSupply(const SecretSupply&) = delete;
    SecretSupply& operator=(const SecretSupply&) = delete;

    std::optional<std::string> Get()
    {
        if (!m_read) {
            m_read = true;
            SecretResult read = !m_source.file.isEmpty() ? ReadSecretFile(m_source.file)
                                : m_source.stdinLine     ? ReadSecretLine()
                                                         : PromptSecret(m_prompt, m_confirm);
            m_secret = std::move(read.secret);
            m_error = read.error;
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
                 const QString& changedText, const QString& key)
{
    if (options.json) {
        QJsonObject json{{"mac", QString::fromStdString(MacText(options.mac))},
                         {"result", OutcomeKey(result.outcome)},
                         {"messages", QJsonArray::fromStringList(result.messages)},
                         // What the gateway now holds; nothing when it did not take the change.
                         {"changed", result.outcome == ConfigOutcome::Done ? changed : QJsonObject()}};
        if (!key.isEmpty()) {
            json.insert(QStringLiteral("key"), key);
        }
        PrintText(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
        return;
    }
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
    PrintText(stdout, text);
}

int Usage(const QString& message)
{
    PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(message));
    return static_cast<int>(ConfigOutcome::Invalid);
}

} // namespace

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
    if (options.command == Command::Password && !options.removePassword) {
        const std::optional<std::string> typed = newPassword.Get();
        if (!typed) {
            return Usage(newPassword.Error());
        }
        // As the dialogs take it: trailing white space does not count.
        password = TrimTrailingWhiteSpace(*typed);
        // An empty line read by mistake must not take the password away unasked.
        if (password.empty()) {
            return Usage(
                QStringLiteral("den nye adgangskode er tom; brug --remove for at fjerne adgangskoden"));
        }
    }
    if (options.command == Command::Key && options.keyAction == KeyAction::Set) {
        const std::optional<std::string> typed = keyInput.Get();
        if (!typed) {
            return Usage(keyInput.Error());
        }
        key = *typed;
    }

    GatewayConfigurator configurator(view, prompter);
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
    switch (options.command) {
    case Command::Set:
        result = configurator.Apply(*current, options.change, accessCode, options.config);
        changed = ChangeAsJson(options.change);
        changedText = DescribeChange(options.change);
        break;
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
            shownKey = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        }
        if (options.keyAction != KeyAction::Show) {
            changed.insert(QStringLiteral("key"), QStringLiteral("set"));
            changedText = QStringLiteral("Krypteringsnøglen er gemt i gatewayen.");
        }
        break;
    }
    SecretWipe(password);
    SecretWipe(key);
    if (!access.Error().isEmpty()) {
        return Usage(access.Error());
    }
    PrintResult(options, result, changed, changedText, shownKey);
    return static_cast<int>(result.outcome);
}

} // namespace quarnel
