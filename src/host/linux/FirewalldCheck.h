#pragma once

#include "host/FirewallCheck.h"

#include <QDBusConnection>
#include <QString>

namespace quarnel {

// firewalld's verdict on the gateways' replies: UDP to port 7273 arriving through the chosen
// adapter, which firewalld judges by the zone of that adapter's interface. The zone lets them in
// by the port itself, by a service that holds it, by letting all UDP in, or by accepting
// everything. The repair adds the port to that zone, at once and permanently; firewalld asks
// polkit whether the user may.
//
// Where firewalld does not run there is no firewall to open and the program counts as allowed.
// firewalld is never started by asking it: a name that nobody owns on the bus is not called.
class FirewalldCheck final : public FirewallCheck
{
public:
    // `bus` is the system bus in the program; the tests hand in a private one. A repair may wait
    // for the user to answer polkit's password prompt, hence its own, long timeout.
    explicit FirewalldCheck(QDBusConnection bus, int askTimeoutMs = 5000, int repairTimeoutMs = 120000);

    FirewallVerdict Check(const std::string& adapterName) override;
    FirewallVerdict Open(const std::string& adapterName) override;
    bool DependsOnAdapter() const override { return true; }

private:
    struct Finding;
    Finding Examine(const QString& interfaceName);
    FirewallVerdict Verdict(const Finding& finding, const QString& interfaceName) const;
    bool IsRunning();
    // Adds the reply port to the zone now and in its permanent settings; the error text of the
    // runtime step when firewalld refused it (empty when it succeeded).
    QString AddPort(const QString& zone, bool& permanentAdded);

    QDBusConnection m_bus;
    int m_askTimeoutMs;
    int m_repairTimeoutMs;
};

} // namespace quarnel
