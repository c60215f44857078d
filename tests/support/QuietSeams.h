#pragma once

#include "discovery/core/CQuarnelView.h"
#include "discovery/support/FakeNetworkInformation.h"
#include "discovery/support/FixedClock.h"
#include "support/FakeDatagramSource.h"
#include "support/RecordingSender.h"

namespace quarnel::test {

// Every seam of the view as a fake that stays quiet: for benchmarks and fuzz targets that only
// dispatch datagrams. Nothing is sent anywhere, there are no adapters and no prompt waits.
struct QuietSeams
{
    class SilentPrompter final : public Prompter
    {
    public:
        PromptAnswer Show(const PromptMessage&) override { return PromptAnswer::Ok; }
    };

    RecordingSender sender;
    FakeDatagramSource receiveSource;
    FixedClock clock;
    FakeNetworkInformation network;
    SilentPrompter prompter;

    ViewSeams Seams() { return ViewSeams{sender, receiveSource, clock, network, prompter}; }
};

} // namespace quarnel::test
