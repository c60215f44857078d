/*
 * Gives each view test a CQuarnelView built on fakes only, with one adapter read in and a gateway
 * list attached, plus helpers to feed it datagrams and read back the device descriptions it holds.
 */
#pragma once

#include "discovery/core/CQuarnelView.h"
#include "support/FakeDatagramSource.h"
#include "support/FakeGatewayList.h"
#include "support/FakeNetworkInformation.h"
#include "support/FixedClock.h"
#include "support/Frames.h"
#include "support/RecordingSender.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>
#include <vector>

namespace quarnel::test {

// A view wired to fakes only: one adapter (192.0.2.1) chosen, no real pause, no sockets.
class ViewFixture : public ::testing::Test
{
protected:
    ViewFixture()
    {
        network.adapters.adapters = {
            FakeNetworkInformation::Adapter("eth0", "192.0.2.1", "255.255.255.0", "192.0.2.254")};
        view.SetGatewayList(&list);
        // Pauses are recorded in order instead of waited, so a test can check each requested
        // delay.
        view.SetPause([this](int ms) { pauses.push_back(ms); });
        // Comes last, after the fake holds its adapter, so the view reads eth0 and not an empty
        // list.
        view.ReadPcInformation();
    }

    void Receive(const Bytes& datagram) { view.OnSocketData(datagram.data(), datagram.size()); }

    std::vector<std::string> Descriptions() const
    {
        std::vector<std::string> texts;
        // Descriptions come out in the order the view's Devices map iterates.
        for (const auto& [key, record] : view.Devices()) {
            texts.push_back(record->m_description);
        }
        return texts;
    }

    FakeNetworkInformation network;
    FakeGatewayList list;
    RecordingSender sender;
    FakeDatagramSource receiveSource;
    FixedClock clock;
    ScriptedPrompter prompter;
    std::vector<int> pauses;
    // Declared last so every fake it refers to is built before it and destroyed after it.
    CQuarnelView view{ViewSeams{sender, receiveSource, clock, network, prompter}};
};

} // namespace quarnel::test
