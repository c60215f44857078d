#include "config/core/ComServerDialogLogic.h"

#include "config/core/V1DialogForms.h"
#include "config/core/V1DialogHost.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

void WipeBytes(std::vector<uint8_t>& bytes)
{
    SecretWipe(bytes.data(), bytes.size());
}

ComServerDialogLogic::ComServerDialogLogic(V1DialogHost& host, Prompter& prompter, V1DialogForm& form,
                                           std::string macText)
    : m_host(host), m_prompter(prompter), m_form(form), m_macText(std::move(macText)),
      m_mac(ParseMacText(m_macText))
{
}

ComServerDialogLogic::~ComServerDialogLogic()
{
    Close();
}

void ComServerDialogLogic::Open()
{
    if (m_open) {
        return;
    }
    m_previousTarget = m_host.ActiveDialog();
    m_host.SetActiveDialog(this);
    m_open = true;
    OnOpened();
}

void ComServerDialogLogic::Close()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    m_awaitingReply = false;
    // Dialogs close in the reverse order of opening; should one outlive a dialog it opened,
    // the receiver it would put back is not its own to give.
    if (m_host.ActiveDialog() == this) {
        m_host.SetActiveDialog(m_previousTarget);
    }
}

void ComServerDialogLogic::OnV1Frame(const QByteArray& frame)
{
    // The hand-over is queued: by the time it runs the dialog may have closed, or another may
    // have opened over it and be the one receiving.
    if (!m_open || m_host.ActiveDialog() != this) {
        return;
    }
    const V1FrameView view =
        ReadV1Frame(reinterpret_cast<const uint8_t*>(frame.constData()), static_cast<size_t>(frame.size()));
    // An empty MAC text gives all zeros, which must not pass for a gateway.
    if (m_macText.empty() || view.mac != m_mac) {
        return;
    }
    OnGatewayFrame(view, frame);
}

bool ComServerDialogLogic::HasSelectedGateway() const
{
    return m_host.SelectedMac().has_value();
}

bool ComServerDialogLogic::SendRequest(uint16_t command, std::vector<uint8_t>& payload)
{
    const bool sent = m_host.SendToSelected(command, payload);
    WipeBytes(payload);
    // A new request replaces the one before: only one answer will be acted on.
    m_awaitingReply = sent;
    return sent;
}

bool ComServerDialogLogic::TakeAnswer()
{
    const bool awaiting = m_awaitingReply;
    m_awaitingReply = false;
    return awaiting;
}

PromptAnswer ComServerDialogLogic::Show(const char* text, const char* caption, PromptIcon icon,
                                        PromptButtons buttons)
{
    return m_prompter.Show({QString::fromUtf8(text), QString::fromUtf8(caption), icon, buttons});
}

PromptAnswer ComServerDialogLogic::Show(const QString& text, const char* caption, PromptIcon icon)
{
    return m_prompter.Show({text, QString::fromUtf8(caption), icon, PromptButtons::Ok});
}

void ComServerDialogLogic::Finish(bool accepted)
{
    Close();
    m_form.Finish(accepted);
}

} // namespace quarnel
