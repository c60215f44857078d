/*
 * Asks firewalld over D-Bus whether UDP to the reply port can reach an interface, and can add that
 * port to the interface's zone. Check, CheckWithoutPrompt and Open all go through Examine. Examine
 * finds the zone (the interface's own, else the default), reads its settings and tests, in order,
 * an ACCEPT target, the port list, a UDP protocol entry and the ports of each listed service.
 * Verdict then turns the resulting Finding into the message and warning. CheckWithoutPrompt first
 * asks polkit, without interaction, whether reading would need a password. Open examines, adds the
 * port through AddPort, then examines again.
 */
#include "host/linux/FirewalldCheck.h"

#include "device/DatagramSource.h"
#include "host/FirewallTexts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>
#include <unistd.h>

namespace quarnel {

namespace {

// These are firewalld's D-Bus names: the service, its runtime object and its
// permanent-configuration object, each with its interfaces.
const QString SERVICE = QStringLiteral("org.fedoraproject.FirewallD1");
const QString PATH = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString CONFIG_PATH = QStringLiteral("/org/fedoraproject/FirewallD1/config");
const QString MAIN_INTERFACE = QStringLiteral("org.fedoraproject.FirewallD1");
const QString ZONE_INTERFACE = QStringLiteral("org.fedoraproject.FirewallD1.zone");
const QString CONFIG_INTERFACE = QStringLiteral("org.fedoraproject.FirewallD1.config");
const QString CONFIG_ZONE_INTERFACE = QStringLiteral("org.fedoraproject.FirewallD1.config.zone");
// polkit's authority object is used only for the non-interactive question of whether reading needs
// a password.
const QString POLKIT_SERVICE = QStringLiteral("org.freedesktop.PolicyKit1");
const QString POLKIT_PATH = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString POLKIT_INTERFACE = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
// CheckAuthorization's flags: none, so polkit never starts an authentication dialog.
constexpr uint POLKIT_NO_INTERACTION = 0;
// firewalld's answer when a port is added that is already there.
const QString ALREADY_ENABLED = QStringLiteral("ALREADY_ENABLED");

// Qt's toStdString encodes as UTF-8, so the Danish letters in the verdict texts survive the
// conversion.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// A port entry is one port ("7273") or a range ("7000-7999").
bool PortEntryHolds(const QString& entry, const QString& protocol, uint16_t port)
{
    // Only UDP entries count; a TCP entry with the same number does not open the reply port.
    if (protocol != QLatin1String("udp")) {
        return false;
    }
    // Splitting on '-' gives one piece for a single port and two for a range; three or more
    // pieces, as in "1-2-3", fail the size test below.
    const QStringList bounds = entry.split(QLatin1Char('-'));
    bool firstOk = false;
    bool lastOk = false;
    // An unparsable bound such as "abc" leaves its Ok flag false, so the entry never matches.
    const uint first = bounds.value(0).trimmed().toUInt(&firstOk);
    // A single port is treated as the range first..first. For "7000-7999" and port 7273, first is
    // 7000 and last is 7999, so the entry holds the port.
    const uint last = bounds.size() == 2 ? bounds.value(1).trimmed().toUInt(&lastOk) : first;
    // Without a second bound, the range's validity is that of the first bound.
    lastOk = bounds.size() == 2 ? lastOk : firstOk;
    return bounds.size() <= 2 && firstOk && lastOk && first <= port && port <= last;
}

// The (port, protocol) pairs of a settings dictionary's "ports" entry: a(ss) on the wire.
bool PortsHold(const QVariant& ports, uint16_t port)
{
    // A missing "ports" key yields an invalid QVariant, which cannot convert, so it counts as
    // holding no port.
    if (!ports.canConvert<QDBusArgument>()) {
        return false;
    }
    const QDBusArgument argument = ports.value<QDBusArgument>();
    // found accumulates with ||, so after a match the remaining entries are still read through to
    // endArray but no longer tested.
    bool found = false;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString entry;
        QString protocol;
        argument.beginStructure();
        argument >> entry >> protocol;
        argument.endStructure();
        found = found || PortEntryHolds(entry, protocol, port);
    }
    argument.endArray();
    return found;
}

// Lists arrive either as an undemarshalled QDBusArgument or already as a string list, and both
// become a QStringList. An absent key gives an empty list.
QStringList Strings(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    }
    return value.toStringList();
}

// Anything but a normal reply with a first argument becomes an empty map, so lookups in it find no
// target, ports or services.
QVariantMap Dictionary(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
}

// Both an error and any other non-reply message count as failure.
bool IsError(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

} // namespace

// The effective user id is checked, so a run through sudo or a setuid binary counts as root.
bool RunsAsRoot()
{
    return geteuid() == 0;
}

// Root never calls ask. Otherwise only a Challenge answer means a password is needed, so
// Authorized, NotAuthorized and Unavailable all let the read go ahead.
bool ReadingNeedsPassword(bool root, const std::function<PolkitAnswer()>& ask)
{
    return !root && ask() == PolkitAnswer::Challenge;
}

// A reply that is an error, is empty, or is not a (bba{ss}) structure is Unavailable rather than a
// refusal.
PolkitAnswer ReadPolkitReply(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().constFirst().canConvert<QDBusArgument>()) {
        return PolkitAnswer::Unavailable;
    }
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    if (result.currentSignature() != QLatin1String("(bba{ss})")) {
        return PolkitAnswer::Unavailable;
    }
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> details;
    result.beginStructure();
    result >> authorized >> challenge >> details;
    result.endStructure();
    // authorized wins over challenge; when both are false the answer is NotAuthorized.
    if (authorized) {
        return PolkitAnswer::Authorized;
    }
    return challenge ? PolkitAnswer::Challenge : PolkitAnswer::NotAuthorized;
}

// What firewalld said about the zone of one interface.
struct FirewalldCheck::Finding
{
    // The state stays Unknown until Examine has read the zone's settings. Any call that fails
    // before then leaves it Unknown, with firewalld's error text as the reason.
    FirewallState state = FirewallState::Unknown;
    // The zone is empty when the very first lookup failed, and Verdict then prints it empty.
    QString zone;
    QString reason; // what lets the port in, or why nothing could be said
};

// isRoot is called only by CheckWithoutPrompt, once per call; Check and Open never consult it.
FirewalldCheck::FirewalldCheck(QDBusConnection bus, int askTimeoutMs, int repairTimeoutMs, bool (*isRoot)())
    : m_bus(std::move(bus)), m_askTimeoutMs(askTimeoutMs), m_repairTimeoutMs(repairTimeoutMs),
      m_isRoot(isRoot)
{}

bool FirewalldCheck::IsRunning()
{
    // Only a registered name is called, so this check never starts firewalld through bus
    // activation. A connection without a bus interface counts as firewalld not running.
    return m_bus.isConnected() && m_bus.interface() != nullptr &&
           m_bus.interface()->isServiceRegistered(SERVICE);
}

// polkit is asked about this program's own connection, the subject firewalld will name.
PolkitAnswer FirewalldCheck::AskPolkitToRead()
{
    // The subject marshals as polkit's (sa{sv}) pair: the kind system-bus-name and a dictionary
    // whose only entry is this connection's unique name.
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("name") << QDBusVariant(m_bus.baseService());
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    // The details argument is an empty a{ss} map, but it is still typed so that the call's
    // signature matches.
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    QDBusMessage message = QDBusMessage::createMethodCall(POLKIT_SERVICE, POLKIT_PATH, POLKIT_INTERFACE,
                                                          QStringLiteral("CheckAuthorization"));
    // The arguments follow CheckAuthorization's order: subject, action, details, flags and an
    // empty cancellation id.
    message.setArguments({QVariant::fromValue(subject), QString::fromLatin1(FIREWALLD_READ_ACTION),
                          QVariant::fromValue(details), POLKIT_NO_INTERACTION, QString()});
    // The call uses the short ask timeout. A timeout or an absent polkit produces a non-reply
    // message, which ReadPolkitReply turns into Unavailable.
    return ReadPolkitReply(m_bus.call(message, QDBus::Block, m_askTimeoutMs));
}

FirewalldCheck::Finding FirewalldCheck::Examine(const QString& interfaceName, bool mayPrompt)
{
    // Where the user may be asked for a password, the answer waits for the user.
    const int timeoutMs = mayPrompt ? m_repairTimeoutMs : m_askTimeoutMs;
    // Every firewalld call in one Examine carries the same interactive-authorization flag and
    // timeout, so either all of them may prompt or none may.
    const auto call = [this, mayPrompt, timeoutMs](const QString& path, const QString& interface,
                                                   const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, path, interface, method);
        message.setArguments(arguments);
        message.setInteractiveAuthorizationAllowed(mayPrompt);
        return m_bus.call(message, QDBus::Block, timeoutMs);
    };
    Finding finding;
    // An interface that no zone claims falls to the default zone.
    if (!interfaceName.isEmpty()) {
        const QDBusMessage zoneReply =
            call(PATH, ZONE_INTERFACE, QStringLiteral("getZoneOfInterface"), {interfaceName});
        // Any D-Bus error ends the finding as Unknown with firewalld's message, and the later
        // steps are skipped.
        if (IsError(zoneReply)) {
            finding.reason = zoneReply.errorMessage();
            return finding;
        }
        // An empty answer, or a missing argument that reads as empty, leads to the default-zone
        // lookup below.
        finding.zone = zoneReply.arguments().value(0).toString();
    }
    // This branch is also reached directly when no interface name was given.
    if (finding.zone.isEmpty()) {
        const QDBusMessage defaultReply = call(PATH, MAIN_INTERFACE, QStringLiteral("getDefaultZone"), {});
        if (IsError(defaultReply)) {
            finding.reason = defaultReply.errorMessage();
            return finding;
        }
        finding.zone = defaultReply.arguments().value(0).toString();
    }

    const QDBusMessage settingsReply =
        call(PATH, ZONE_INTERFACE, QStringLiteral("getZoneSettings2"), {finding.zone});
    if (IsError(settingsReply)) {
        finding.reason = settingsReply.errorMessage();
        return finding;
    }
    // A settings reply that is not a dictionary gives an empty map, so no test below matches and
    // the zone reads as closed.
    const QVariantMap settings = Dictionary(settingsReply);
    // From here the state is presumed Allowed, and each test below returns on the first way in it
    // finds; only falling through them all makes the zone NotAllowed.
    finding.state = FirewallState::Allowed;
    if (settings.value(QStringLiteral("target")).toString() == QLatin1String("ACCEPT")) {
        finding.reason = QStringLiteral("zonen tager imod alt (target ACCEPT)");
        return finding;
    }
    // REPLY_PORT is matched only as UDP, because PortEntryHolds rejects every other protocol.
    if (PortsHold(settings.value(QStringLiteral("ports")), REPLY_PORT)) {
        finding.reason = QStringLiteral("porten er åben i zonen");
        return finding;
    }
    if (Strings(settings.value(QStringLiteral("protocols"))).contains(QStringLiteral("udp"))) {
        finding.reason = QStringLiteral("zonen tager imod al UDP");
        return finding;
    }
    // Each service costs one more call with the same prompt flag and timeout. A service whose
    // settings cannot be read is skipped rather than making the finding Unknown.
    for (const QString& service : Strings(settings.value(QStringLiteral("services")))) {
        const QDBusMessage serviceReply =
            call(PATH, MAIN_INTERFACE, QStringLiteral("getServiceSettings2"), {service});
        if (!IsError(serviceReply) &&
            PortsHold(Dictionary(serviceReply).value(QStringLiteral("ports")), REPLY_PORT)) {
            finding.reason = QStringLiteral("tjenesten '%1' i zonen åbner porten").arg(service);
            return finding;
        }
    }
    finding.state = FirewallState::NotAllowed;
    finding.reason = QStringLiteral("zonen lukker for porten");
    return finding;
}

FirewallVerdict FirewalldCheck::Verdict(const Finding& finding, const QString& interfaceName) const
{
    // Verdict only formats: the state passes through unchanged, and only NotAllowed and Unknown
    // carry a warning.
    const QString port = QStringLiteral("UDP-port %1").arg(REPLY_PORT);
    const QString where = QStringLiteral("netkortet '%1' i zonen '%2'").arg(interfaceName, finding.zone);
    switch (finding.state) {
    case FirewallState::Allowed:
        return {FirewallState::Allowed,
                Utf8(QStringLiteral("firewalld: %1 er åben for %2: %3.").arg(port, where, finding.reason)),
                {}};
    case FirewallState::NotAllowed:
        return {FirewallState::NotAllowed,
                Utf8(QStringLiteral("firewalld: %1 er lukket for %2: %3.").arg(port, where, finding.reason)),
                FirewalldClosedWarning(Utf8(interfaceName), Utf8(finding.zone))};
    case FirewallState::NotChecked:
        // NotChecked reports no zone or reason, because no firewalld call was made for it.
        return {FirewallState::NotChecked,
                Utf8(QStringLiteral("firewalld: det er ikke kontrolleret, om %1 er åben for netkortet '%2': "
                                    "at læse firewallens indstillinger kræver en administrators adgangskode.")
                         .arg(port, interfaceName)),
                {}};
    // Unknown leaves the switch, so it and any value outside the named cases end in the Unknown
    // verdict below.
    case FirewallState::Unknown:
        break;
    }
    return {FirewallState::Unknown,
            Utf8(QStringLiteral("firewalld: det kunne ikke afgøres, om %1 er åben for netkortet '%2': %3")
                     .arg(port, interfaceName, finding.reason)),
            FirewalldUnknownWarning(Utf8(interfaceName), Utf8(finding.zone))};
}

FirewallVerdict FirewalldCheck::Check(const std::string& adapterName)
{
    // A check on request may prompt, so every firewalld call uses the long repair timeout.
    return Read(adapterName, true);
}

FirewallVerdict FirewalldCheck::CheckWithoutPrompt(const std::string& adapterName)
{
    return Read(adapterName, false);
}

FirewallVerdict FirewalldCheck::Read(const std::string& adapterName, bool mayPrompt)
{
    // With no firewalld registered, the port counts as open and polkit is not asked.
    if (!IsRunning()) {
        return {FirewallState::Allowed, "firewalld kører ikke; der er ingen firewall at åbne.", {}};
    }
    const QString interfaceName = QString::fromStdString(adapterName);
    // Root skips the polkit question. A non-root caller without a prompt gets NotChecked only when
    // polkit answers Challenge.
    if (!mayPrompt && ReadingNeedsPassword(m_isRoot(), [this] { return AskPolkitToRead(); })) {
        Finding unasked;
        unasked.state = FirewallState::NotChecked;
        return Verdict(unasked, interfaceName);
    }
    return Verdict(Examine(interfaceName, mayPrompt), interfaceName);
}

FirewallVerdict FirewalldCheck::Open(const std::string& adapterName)
{
    if (!IsRunning()) {
        // Without firewalld, Open changes nothing and returns the same Allowed verdict as Check.
        return Check(adapterName);
    }
    const QString interfaceName = QString::fromStdString(adapterName);
    // Only a zone known to be closed is changed: when its settings could not be read (the user
    // declined polkit's prompt, say) nothing is known that a change would mend.
    const Finding before = Examine(interfaceName, true);
    if (before.state != FirewallState::NotAllowed) {
        return Verdict(before, interfaceName);
    }
    bool permanentAdded = false;
    const QString refusal = AddPort(before.zone, permanentAdded);
    // A refused runtime add keeps the zone NotAllowed, with firewalld's error in the reason, and
    // the permanent step is never tried.
    if (!refusal.isEmpty()) {
        Finding refused = before;
        refused.state = FirewallState::NotAllowed;
        refused.reason = QStringLiteral("porten kunne ikke åbnes (%1)").arg(refusal);
        return Verdict(refused, interfaceName);
    }
    // Re-examining, rather than trusting AddPort, shows whether the change took effect; if it did
    // not, the second finding's NotAllowed or Unknown stands.
    Finding after = Examine(interfaceName, true);
    if (after.state == FirewallState::Allowed) {
        // The reason is replaced only on success, and it tells whether the permanent settings took
        // the port too.
        after.reason = permanentAdded ? QStringLiteral("porten er nu åbnet i zonen, straks og permanent")
                                      : QStringLiteral("porten er nu åbnet i zonen, men kun til firewalld "
                                                       "genstartes");
    }
    return Verdict(after, interfaceName);
}

QString FirewalldCheck::AddPort(const QString& zone, bool& permanentAdded)
{
    const auto call = [this](const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, path, interface, method);
        message.setArguments(arguments);
        // The user may be asked for an administrator's password before firewalld goes on.
        message.setInteractiveAuthorizationAllowed(true);
        return m_bus.call(message, QDBus::Block, m_repairTimeoutMs);
    };
    const QString port = QString::number(REPLY_PORT);
    const QString udp = QStringLiteral("udp");

    // The runtime step comes first; the trailing 0 is addPort's timeout argument, and 0 means the
    // port has no expiry.
    const QDBusMessage runtime = call(PATH, ZONE_INTERFACE, QStringLiteral("addPort"), {zone, port, udp, 0});
    // A port already open at runtime is not a refusal. When firewalld gives no message, its error
    // name is returned instead.
    if (IsError(runtime) && !runtime.errorMessage().contains(ALREADY_ENABLED)) {
        return runtime.errorMessage().isEmpty() ? runtime.errorName() : runtime.errorMessage();
    }

    // permanentAdded is reset before the permanent step, so an early return below reports a
    // runtime-only change.
    permanentAdded = false;
    const QDBusMessage zonePath =
        call(CONFIG_PATH, CONFIG_INTERFACE, QStringLiteral("getZoneByName"), {zone});
    // A failed lookup of the zone's configuration object still returns success, because the
    // runtime port is in place; Open then reports the port as lasting only until a restart.
    if (IsError(zonePath)) {
        return {};
    }
    const QString path = zonePath.arguments().value(0).value<QDBusObjectPath>().path();
    const QDBusMessage permanent = call(path, CONFIG_ZONE_INTERFACE, QStringLiteral("addPort"), {port, udp});
    // An ALREADY_ENABLED answer from the permanent settings also counts as permanent.
    permanentAdded = !IsError(permanent) || permanent.errorMessage().contains(ALREADY_ENABLED);
    return {};
}

} // namespace quarnel
