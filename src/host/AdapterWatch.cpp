/*
 * Debounces network-change signals. Each signal restarts a single-shot timer, and only when the
 * timer fires are the adapters read and compared with the last reading. The handler therefore
 * hears of a burst once, after it ends, and not at all when nothing differs.
 */
#include "host/NetworkChanges.h"

#include <utility>

namespace quarnel {

AdapterWatch::AdapterWatch(NetworkChangeSignal& signal, NetworkInformation& information,
                           std::chrono::milliseconds quiet)
    : m_signal(signal), m_information(information)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quiet);
    QObject::connect(&m_quiet, &QTimer::timeout, [this] { Read(); });
}

bool AdapterWatch::Start(std::vector<NetworkAdapter> current, Handler changed)
{
    m_last = std::move(current);
    m_changed = std::move(changed);
    // Every signal pushes the read back: a burst is read once, when it is over.
    return m_signal.Start([this] { m_quiet.start(); });
}

void AdapterWatch::Read()
{
    AdapterList list = m_information.ReadAdapters();
    // A reading is dropped only when both its status and its adapter list equal the last one.
    if (list.status == m_lastStatus && list.adapters == m_last) {
        return;
    }
    m_lastStatus = list.status;
    m_last = list.adapters;
    if (m_changed) {
        m_changed(list);
    }
}

} // namespace quarnel
