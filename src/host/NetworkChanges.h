#pragma once

#include "discovery/core/NetworkInformation.h"

#include <chrono>
#include <functional>
#include <memory>
#include <QTimer>

namespace quarnel {

// Tells that something about the system's adapters or their IPv4 addresses may have changed, and
// nothing more: whoever listens asks NetworkInformation again. Netlink on Linux, the IP Helper
// notifications on Windows; tests poke a fake.
class NetworkChangeSignal
{
public:
    virtual ~NetworkChangeSignal() = default;
    // Starts listening. `changed` runs on the thread that called Start, as often as the system
    // speaks (a docking station says many things at once). False when the system refused: the
    // program then works with the adapters it read at start-up.
    virtual bool Start(std::function<void()> changed) = 0;

protected:
    NetworkChangeSignal() = default;
    NetworkChangeSignal(const NetworkChangeSignal&) = default;
    NetworkChangeSignal& operator=(const NetworkChangeSignal&) = default;
};

// The platform's own; built by the composition roots only. Never null.
std::unique_ptr<NetworkChangeSignal> CreateSystemNetworkChangeSignal();

// Turns the signal's bursts into one fresh adapter list each: after `quiet` without a further
// signal it reads the adapters and hands them on, but only when they differ from the list handed on
// before (or the one Start was given). Lives on the UI thread.
class AdapterWatch
{
public:
    using Handler = std::function<void(const AdapterList&)>;
    static constexpr std::chrono::milliseconds DEFAULT_QUIET{300};

    AdapterWatch(NetworkChangeSignal& signal, NetworkInformation& information,
                 std::chrono::milliseconds quiet = DEFAULT_QUIET);
    AdapterWatch(const AdapterWatch&) = delete;
    AdapterWatch& operator=(const AdapterWatch&) = delete;

    // `current`: the adapters as the caller last read them, so that a change between that read
    // and this call is still told. False when the signal could not start.
    bool Start(std::vector<NetworkAdapter> current, Handler changed);

private:
    void Read();

    NetworkChangeSignal& m_signal;
    NetworkInformation& m_information;
    QTimer m_quiet;
    Handler m_changed;
    AdapterListStatus m_lastStatus = AdapterListStatus::Ok;
    std::vector<NetworkAdapter> m_last;
};

} // namespace quarnel
