#pragma once

#include "host/FirewallCheck.h"

#include <functional>
#include <QDBusConnection>
#include <QString>

class QDBusMessage;

namespace quarnel {

// The polkit action firewalld demands before it hands out a zone's or a service's settings.
inline constexpr const char* FIREWALLD_READ_ACTION = "org.fedoraproject.FirewallD1.config.info";

// polkit's answer, asked without letting it prompt, on whether this program may read firewalld's
// settings.
enum class PolkitAnswer
{
    Authorized,
    Challenge,     // after the user has typed a password
    NotAuthorized, // not even then
    Unavailable,   // no polkit on the bus, or no usable answer
};

// Whether the check nobody asked for must leave firewalld alone: only when polkit would make the
// user type a password first. firewalld asks polkit with user interaction whatever its caller
// wants, so asking firewalld is what would pop up the prompt. Root is authorized for everything
// without asking `ask`; where polkit cannot say, firewalld decides as it always has (without
// polkit it lets only root read, and nobody is prompted).
bool ReadingNeedsPassword(bool root, const std::function<PolkitAnswer()>& ask);

// The answer in a reply to polkit's CheckAuthorization.
PolkitAnswer ReadPolkitReply(const QDBusMessage& reply);

bool RunsAsRoot();

// firewalld's verdict on the gateways' replies: UDP to port 7273 arriving through the chosen
// adapter, which firewalld judges by the zone of that adapter's interface. The zone lets them in
// by the port itself, by a service that holds it, by letting all UDP in, or by accepting
// everything. The repair adds the port to that zone, at once and permanently. firewalld asks
// polkit whether the user may read and change, and polkit may ask the user for a password.
//
// Where firewalld does not run there is no firewall to open and the program counts as allowed.
// firewalld is never started by asking it: a name that nobody owns on the bus is not called.
class FirewalldCheck final : public FirewallCheck
{
public:
    // `bus` is the system bus in the program; the tests hand in a private one. A check on request
    // (Check) and a repair may wait for the user to answer polkit's password prompt, hence their
    // own, long timeout.
    // `isRoot` tells whether the program runs as root (the tests run as root and play a user).
    explicit FirewalldCheck(QDBusConnection bus, int askTimeoutMs = 5000, int repairTimeoutMs = 120000,
                            bool (*isRoot)() = &RunsAsRoot);

    FirewallVerdict Check(const std::string& adapterName) override;
    // Asks polkit first, without interaction, whether reading is allowed; NotChecked when it would
    // take a password.
    FirewallVerdict CheckWithoutPrompt(const std::string& adapterName) override;
    FirewallVerdict Open(const std::string& adapterName) override;
    bool DependsOnAdapter() const override { return true; }

private:
    struct Finding;
    // Reads the zone's settings; `mayPrompt` lets polkit ask the user for a password meanwhile.
    Finding Examine(const QString& interfaceName, bool mayPrompt);
    FirewallVerdict Read(const std::string& adapterName, bool mayPrompt);
    FirewallVerdict Verdict(const Finding& finding, const QString& interfaceName) const;
    bool IsRunning();
    PolkitAnswer AskPolkitToRead();
    // Adds the reply port to the zone now and in its permanent settings; the error text of the
    // runtime step when firewalld refused it (empty when it succeeded).
    QString AddPort(const QString& zone, bool& permanentAdded);

    QDBusConnection m_bus;
    int m_askTimeoutMs;
    int m_repairTimeoutMs;
    bool (*m_isRoot)();
};

} // namespace quarnel
