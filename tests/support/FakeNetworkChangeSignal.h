#pragma once

#include "host/NetworkChanges.h"

#include <functional>

namespace quarnel::test {

// The system's change signal, poked by the test.
class FakeNetworkChangeSignal final : public NetworkChangeSignal
{
public:
    bool Start(std::function<void()> changed) override
    {
        poke = std::move(changed);
        return startable;
    }

    std::function<void()> poke;
    bool startable = true;
};

} // namespace quarnel::test
