/*
 * Turns the words after the program name into ConfigCommandOptions for set, password or key, or
 * into one Danish error. ParseConfigArguments reads the command word and the gateway's MAC first.
 * It then walks the rest with an ArgumentReader, where each option pulls its own value. Errors are
 * written straight into the result's error text, so a reader that fails has already said why. Each
 * option is checked as it is read, and combinations between options only at the end by
 * CheckCombinations; the options are filled in only when no error remains.
 */
#include "ConfigCommandOptions.h"

#include "SecretInput.h"

namespace quarnel {
namespace {

// Walks the arguments; each reader takes what it needs and says what was wrong.
class ArgumentReader
{
public:
    explicit ArgumentReader(const QStringList& arguments) : m_arguments(arguments) {}

    bool AtEnd() const { return m_at >= m_arguments.size(); }
    QString Next() { return m_arguments[m_at++]; }
    // A value is any word not starting with "--". This lets --dns take an optional second server
    // and tells the MAC apart from an option.
    bool NextIsValue() const { return !AtEnd() && !m_arguments[m_at].startsWith(QStringLiteral("--")); }
    // When no words are left, this writes the error under the option's name and returns nothing;
    // otherwise it takes the next word.
    std::optional<QString> Value(const QString& option, QString& error)
    {
        if (AtEnd()) {
            error = QStringLiteral("%1 mangler en værdi").arg(option);
            return std::nullopt;
        }
        return Next();
    }

private:
    // Held by reference, so the list must outlive the reader; m_at is the index of the next unread
    // word.
    const QStringList& m_arguments;
    qsizetype m_at = 0;
};

// Accepts only a whole decimal number within low..high inclusive; for example "1500" with 0..1000,
// or "abc", gives nothing.
std::optional<int> Number(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Checks the combinations one command allows; empty when they are fine.
QString CheckCombinations(const ConfigCommandOptions& o, bool addressGiven, bool dhcpGiven, bool dnsGiven,
                          bool dnsAutoGiven)
{
    // Counts the secrets to be read from standard input; more than one, such as --password-stdin
    // with --new-password-stdin, is refused.
    const int stdinUsers = int(o.accessCode.stdinLine) + int(o.newPassword.stdinLine) + int(o.key.stdinLine);
    if (stdinUsers > 1) {
        return QStringLiteral("kun én hemmelighed kan læses fra standard input");
    }
    // A single secret may come from a file or from stdin, not from both.
    const auto both = [](const SecretSource& s) { return s.stdinLine && !s.file.isEmpty(); };
    if (both(o.accessCode) || both(o.newPassword) || both(o.key)) {
        return QStringLiteral("en hemmelighed læses enten fra en fil eller fra standard input, ikke begge");
    }
    using Command = ConfigCommandOptions::Command;
    if (o.command == Command::Set) {
        // Order does not matter: --ip after --dhcp resets dhcp to false, and --dhcp after --ip
        // sets it true, but both flags are remembered, so either order ends here.
        if (dhcpGiven && addressGiven) {
            return QStringLiteral("--dhcp kan ikke bruges sammen med --ip, --netmask eller --gateway");
        }
        if (dnsGiven && dnsAutoGiven) {
            return QStringLiteral("--dns-auto kan ikke bruges sammen med --dns");
        }
        if (o.change.IsEmpty()) {
            return QStringLiteral("set skal have mindst én værdi at ændre");
        }
    }
    if (o.command == Command::Password && o.removePassword &&
        (o.newPassword.stdinLine || !o.newPassword.file.isEmpty())) {
        return QStringLiteral("--remove kan ikke bruges sammen med en ny adgangskode");
    }
    // Key sources belong to --set only; given with --show or --generate they are refused.
    if (o.command == Command::Key && o.keyAction != KeyAction::Set &&
        (o.key.stdinLine || !o.key.file.isEmpty())) {
        return QStringLiteral("--key-file og --key-stdin hører til --set");
    }
    return {};
}

} // namespace

// Only the first word decides, and an empty list is never a config command.
bool IsConfigCommand(const QStringList& arguments)
{
    return !arguments.isEmpty() &&
           (arguments.front() == QStringLiteral("set") || arguments.front() == QStringLiteral("password") ||
            arguments.front() == QStringLiteral("key"));
}

ConfigCommandParse ParseConfigArguments(const QStringList& arguments)
{
    using Command = ConfigCommandOptions::Command;
    // Precondition: arguments is non-empty, since the first word is taken unchecked. Any word
    // other than set or password is treated as key.
    ConfigCommandParse result;
    ConfigCommandOptions o;
    ArgumentReader in(arguments);
    const QString command = in.Next();
    o.command = command == QStringLiteral("set")        ? Command::Set
                : command == QStringLiteral("password") ? Command::Password
                                                        : Command::Key;
    // The MAC must come second and must not look like an option, so `set --ip ...` fails here
    // rather than reading --ip as a MAC.
    if (in.AtEnd() || !in.NextIsValue()) {
        result.error = QStringLiteral("%1 mangler gatewayens MAC-adresse").arg(command);
        return result;
    }
    const QString macText = in.Next();
    const std::optional<MacAddress> mac = ParseMacTextStrict(macText.toStdString());
    if (!mac) {
        result.error = QStringLiteral("'%1' er ikke en MAC-adresse (fx 00:1a:58:00:01:02)").arg(macText);
        return result;
    }
    o.mac = *mac;

    // These flags record what was given, for CheckCombinations. They are kept apart from the
    // values in change, which later options may overwrite.
    bool addressGiven = false, dhcpGiven = false, dnsGiven = false, dnsAutoGiven = false,
         keyActionGiven = false;
    // An alias into the result, so Value writes its error where the caller reads it and an early
    // return carries it.
    QString& error = result.error;
    const bool set = o.command == Command::Set;
    while (!in.AtEnd()) {
        const QString name = in.Next();
        // Every option that takes a text value, and where it goes.
        const std::pair<const char*, std::optional<QString>*> texts[] = {
            {"--description", &o.change.description},
            {"--hostname", &o.change.hostname},
            {"--domain", &o.change.domain},
            {"--reg-address", &o.change.regAddress},
            {"--port", &o.change.port},
            {"--ip", &o.change.ip},
            {"--netmask", &o.change.netmask},
            {"--gateway", &o.change.gateway}};
        bool taken = false;
        for (const auto& [option, field] : texts) {
            if (set && name == QLatin1String(option)) {
                const std::optional<QString> value = in.Value(name, error);
                if (!value) {
                    return result;
                }
                *field = *value;
                taken = true;
                if (field == &o.change.ip || field == &o.change.netmask || field == &o.change.gateway) {
                    addressGiven = true;
                    o.change.dhcp = false;
                }
            }
        }
        if (taken) {
            continue;
        }
        // Reads the option's value on demand; when it returns nothing, error has already been set.
        const auto value = [&]() { return in.Value(name, error); };
        if (name == QStringLiteral("--adapter")) {
            const auto adapter = value();
            if (!adapter || adapter->isEmpty()) {
                error = QStringLiteral("--adapter mangler et navn eller en adresse");
                return result;
            }
            o.adapter = *adapter;
        } else if (name == QStringLiteral("--wait") || name == QStringLiteral("--retries")) {
            const auto text = value();
            const bool wait = name == QStringLiteral("--wait");
            // The range is 0 to MAX_WAIT_MS for --wait and 0 to MAX_RETRIES for --retries. When
            // the value itself is missing, the error from Value is kept instead of the range
            // message.
            const std::optional<int> number =
                text ? Number(*text, 0, wait ? MAX_WAIT_MS : MAX_RETRIES) : std::nullopt;
            if (!number) {
                error = text ? QStringLiteral("%1 skal være et helt tal fra 0 til %2, ikke '%3'")
                                   .arg(name)
                                   .arg(wait ? MAX_WAIT_MS : MAX_RETRIES)
                                   .arg(*text)
                             : error;
                return result;
            }
            (wait ? o.waitMs : o.config.retries) = *number;
        } else if (name == QStringLiteral("--format")) {
            const auto format = value();
            // Only text and json are accepted; json sets the flag, text clears it, and a later
            // --format wins.
            if (!format || (*format != QStringLiteral("text") && *format != QStringLiteral("json"))) {
                error = format ? QStringLiteral("--format skal være text eller json, ikke '%1'").arg(*format)
                               : error;
                return result;
            }
            o.json = *format == QStringLiteral("json");
        } else if (name == QStringLiteral("--verify") && set) {
            o.config.verify = true;
        } else if (name == QStringLiteral("--password-file") ||
                   name == QStringLiteral("--new-password-file") || (name == QStringLiteral("--key-file"))) {
            // The three file options are taken under any command, and repeating one replaces its
            // file name.
            const auto file = value();
            if (!file) {
                return result;
            }
            SecretSource& source = name == QStringLiteral("--password-file") ? o.accessCode
                                   : name == QStringLiteral("--key-file")    ? o.key
                                                                             : o.newPassword;
            source.file = *file;
        } else if (name == QStringLiteral("--password-stdin")) {
            // --password-stdin is accepted by every command, while the new-password and key
            // variants below are accepted only by their own command; elsewhere they become unknown
            // options.
            o.accessCode.stdinLine = true;
        } else if (name == QStringLiteral("--new-password-stdin") && o.command == Command::Password) {
            o.newPassword.stdinLine = true;
        } else if (name == QStringLiteral("--key-stdin") && o.command == Command::Key) {
            o.key.stdinLine = true;
        } else if (name == QStringLiteral("--remove") && o.command == Command::Password) {
            o.removePassword = true;
        } else if (set && name == QStringLiteral("--dhcp")) {
            o.change.dhcp = true;
            dhcpGiven = true;
        } else if (set && name == QStringLiteral("--dns-auto")) {
            o.change.autoDns = true;
            dnsAutoGiven = true;
        } else if (set && name == QStringLiteral("--dns")) {
            const auto primary = value();
            if (!primary) {
                return result;
            }
            o.change.autoDns = false;
            o.change.dns1 = *primary;
            o.change.dns2 = in.NextIsValue() ? in.Next() : QString();
            dnsGiven = true;
        } else if (o.command == Command::Key &&
                   (name == QStringLiteral("--show") || name == QStringLiteral("--generate") ||
                    name == QStringLiteral("--set"))) {
            // Exactly one key action is allowed, so a repeat, even of the same action, is an
            // error.
            if (keyActionGiven) {
                error = QStringLiteral("key tager én af --show, --generate og --set");
                return result;
            }
            keyActionGiven = true;
            o.keyAction = name == QStringLiteral("--show")       ? KeyAction::Show
                          : name == QStringLiteral("--generate") ? KeyAction::Generate
                                                                 : KeyAction::Set;
        } else {
            // Also reached by options that are valid for another command, such as --dhcp under
            // password.
            error = QStringLiteral("ukendt tilvalg '%1' til %2").arg(name, command);
            return result;
        }
    }
    // Checked after the walk, because the action may come anywhere among the options.
    if (o.command == Command::Key && !keyActionGiven) {
        error = QStringLiteral("key skal have --show, --generate eller --set");
        return result;
    }
    // Combinations are checked last; options stay empty unless the error is empty.
    error = CheckCombinations(o, addressGiven, dhcpGiven, dnsGiven, dnsAutoGiven);
    if (error.isEmpty()) {
        result.options = o;
    }
    return result;
}

} // namespace quarnel
