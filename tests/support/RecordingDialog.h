#pragma once

#include "discovery/core/DialogFrameSink.h"

#include <functional>
#include <QObject>
#include <vector>

namespace quarnel::test {

// A registered dialog that records what the view hands it.
class RecordingDialog final : public QObject, public DialogFrameSink
{
public:
    void OnV2Frame(const uint8_t* data, size_t count) override
    {
        // The copy is stored before onV2 runs, so the hook already finds this frame at the back of
        // v2Frames.
        v2Frames.emplace_back(data, data + count);
        if (onV2) {
            onV2();
        }
    }
    void OnV1Frame(const QByteArray& frame) override { v1Frames.push_back(frame); }
    QObject* FrameSinkContext() override { return this; }

    std::vector<std::vector<uint8_t>> v2Frames;
    std::vector<QByteArray> v1Frames;
    std::function<void()> onV2;
};

} // namespace quarnel::test
