#include "host/NetworkChanges.h"

#include <QMetaObject>
#include <QObject>

// IP Helper's notification types need the socket headers first, in this order.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

namespace quarnel {

namespace {

// IP Helper calls back on a thread of its own; each call is handed to the thread that started
// listening (the UI thread) as a queued call, and the rest of the program never sees that thread.
class WindowsChangeSignal final : public NetworkChangeSignal
{
public:
    ~WindowsChangeSignal() override
    {
        // Waits until callbacks that are running have returned; calls they queued die with
        // m_receiver, before `this` is gone.
        if (m_interfaces != nullptr) {
            CancelMibChangeNotify2(m_interfaces);
        }
        if (m_addresses != nullptr) {
            CancelMibChangeNotify2(m_addresses);
        }
    }

    bool Start(std::function<void()> changed) override
    {
        if (m_interfaces != nullptr || m_addresses != nullptr) {
            return false;
        }
        m_changed = std::move(changed);
        if (NotifyIpInterfaceChange(AF_INET, &WindowsChangeSignal::OnInterface, this, FALSE, &m_interfaces) !=
            NO_ERROR) {
            m_interfaces = nullptr;
            return false;
        }
        if (NotifyUnicastIpAddressChange(AF_INET, &WindowsChangeSignal::OnAddress, this, FALSE,
                                         &m_addresses) != NO_ERROR) {
            m_addresses = nullptr;
            CancelMibChangeNotify2(m_interfaces);
            m_interfaces = nullptr;
            return false;
        }
        return true;
    }

private:
    static void WINAPI OnInterface(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE)
    {
        static_cast<WindowsChangeSignal*>(context)->Post();
    }
    static void WINAPI OnAddress(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE)
    {
        static_cast<WindowsChangeSignal*>(context)->Post();
    }

    void Post()
    {
        QMetaObject::invokeMethod(
            &m_receiver,
            [this] {
                if (m_changed) {
                    m_changed();
                }
            },
            Qt::QueuedConnection);
    }

    // Declared first so that it is destroyed last: queued calls need it until the handles are
    // cancelled.
    QObject m_receiver;
    std::function<void()> m_changed;
    HANDLE m_interfaces = nullptr;
    HANDLE m_addresses = nullptr;
};

} // namespace

std::unique_ptr<NetworkChangeSignal> CreateSystemNetworkChangeSignal()
{
    return std::make_unique<WindowsChangeSignal>();
}

} // namespace quarnel
