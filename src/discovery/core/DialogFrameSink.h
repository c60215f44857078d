#pragma once

#include <cstddef>
#include <cstdint>
#include <QByteArray>

class QObject;

namespace quarnel {

// An open configuration dialog that has registered itself with CQuarnelView::SetActiveDialogWindow
// receives every frame the view reads instead of the view decoding it.
class DialogFrameSink
{
public:
    virtual ~DialogFrameSink() = default;

    // A v2 frame, handed over synchronously: `data` starts at the byte after the two magic bytes
    // and `count` runs to the end of the datagram. The bytes are read-only and valid only during
    // the call, and nothing past `count` belongs to them; copy what you keep. The handler may run
    // a nested event loop.
    virtual void OnV2Frame(const uint8_t* data, size_t count) = 0;

    // A v1 frame, handed over by a queued call after the dispatch has returned: `frame` is a copy
    // of the frame from its magic bytes F3 F4 to the end of the datagram (command at offset 4,
    // sender MAC at 6-11, first payload byte at 12). Bytes past frame.size() are not part of it.
    virtual void OnV1Frame(const QByteArray& frame) = 0;

    // The object whose lifetime bounds queued hand-overs, normally the dialog itself: a v1 frame
    // still queued when this object is destroyed is dropped instead of reaching a closed dialog.
    virtual QObject* FrameSinkContext() = 0;

protected:
    DialogFrameSink() = default;
    DialogFrameSink(const DialogFrameSink&) = default;
    DialogFrameSink& operator=(const DialogFrameSink&) = default;
};

} // namespace quarnel
