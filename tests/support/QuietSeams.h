#pragma once

#include "discovery/core/CQuarnelView.h"
#include "support/FakeDatagramSource.h"
#include "support/FakeNetworkInformation.h"
#include "support/FixedClock.h"
#include "support/RecordingSender.h"
#include "support/SilentPrompter.h"

namespace quarnel::test {

// Every seam of the view as a fake that stays quiet: for benchmarks and fuzz targets that only
// dispatch datagrams. Nothing is sent anywhere, there are no adapters and no prompt waits.
struct QuietSeams
{
    RecordingSender sender;
    FakeDatagramSource receiveSource;
    FixedClock clock;
    FakeNetworkInformation network;
    SilentPrompter prompter;

    ViewSeams Seams() { return ViewSeams{sender, receiveSource, clock, network, prompter}; }
};

} // namespace quarnel::test
