#pragma once

#include "device/MacAddress.h"
#include "device/V1Messages.h"
#include "discovery/core/DialogFrameSink.h"
#include "discovery/core/Prompter.h"

#include <cstdint>
#include <QObject>
#include <string>
#include <vector>

namespace quarnel {

class V1DialogForm;
class V1DialogHost;

// What every v1 dialog that talks to one gateway shares, without widgets. While open it is the
// view's active dialog and receives every frame the view reads; on closing it puts back the
// dialog it found there, so v1 dialogs opened from one another stack.
//
// Anyone on the network can send frames, so a dialog acts on at most one answer per request it
// sent: the answer ends the request. Frames from other gateways, frames that arrive when no request
// is outstanding and frames for a dialog that has closed or is covered by another are dropped.
class ComServerDialogLogic : public QObject, public DialogFrameSink
{
public:
    ~ComServerDialogLogic() override;
    ComServerDialogLogic(const ComServerDialogLogic&) = delete;
    ComServerDialogLogic& operator=(const ComServerDialogLogic&) = delete;

    // Becomes the view's active dialog, then does what the dialog does on opening.
    void Open();
    // Gives the view's active dialog back; frames still on their way are dropped.
    void Close();

    bool IsOpen() const { return m_open; }
    // True between sending a request and acting on its answer.
    bool AwaitingReply() const { return m_awaitingReply; }
    // The active dialog this one found when it opened (none when opened from the view).
    DialogFrameSink* PreviousTarget() const { return m_previousTarget; }
    const std::string& MacText() const { return m_macText; }

    // DialogFrameSink. A v1 dialog has no use for v2 frames.
    void OnV2Frame(const uint8_t* /*data*/, size_t /*count*/) override {}
    void OnV1Frame(const QByteArray& frame) override;
    QObject* FrameSinkContext() override { return this; }

protected:
    ComServerDialogLogic(V1DialogHost& host, Prompter& prompter, V1DialogForm& form, std::string macText);

    virtual void OnOpened() {}
    // A frame from this dialog's gateway while the dialog receives. `bytes` runs from the magic to
    // the end of the datagram.
    virtual void OnGatewayFrame(const V1FrameView& frame, const QByteArray& bytes) = 0;

    // Whether the gateway list has a row to send to.
    bool HasSelectedGateway() const;
    // Sends `payload` to the selected gateway; it becomes the one outstanding request. The payload
    // may hold a password: it is wiped either way.
    bool SendRequest(uint16_t command, std::vector<uint8_t>& payload);
    // True once for the outstanding request, which it ends: the caller acts on this answer.
    bool TakeAnswer();
    PromptAnswer Show(const char* text, const char* caption, PromptIcon icon,
                      PromptButtons buttons = PromptButtons::Ok);
    PromptAnswer Show(const QString& text, const char* caption, PromptIcon icon);
    // Closes the dialog with OK or Cancel.
    void Finish(bool accepted);

    V1DialogHost& Host() const { return m_host; }

private:
    V1DialogHost& m_host;
    Prompter& m_prompter;
    V1DialogForm& m_form;
    std::string m_macText;
    MacAddress m_mac{};
    DialogFrameSink* m_previousTarget = nullptr;
    bool m_open = false;
    bool m_awaitingReply = false;
};

// Overwrites a payload that held a password or a key.
void WipeBytes(std::vector<uint8_t>& bytes);

} // namespace quarnel
