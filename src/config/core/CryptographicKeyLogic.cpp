#include "config/core/CryptographicKeyLogic.h"

#include "config/core/V1Secrets.h"
#include "config/core/V1Texts.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

CryptographicKeyLogic::CryptographicKeyLogic(V1DialogHost& host, Prompter& prompter, CryptographicKeyForm& form,
                                             std::string macText, std::string password,
                                             std::function<uint32_t()> random)
    : ComServerDialogLogic(host, prompter, form, std::move(macText)), m_form(form), m_prompter(prompter),
      m_password(std::move(password)), m_random(std::move(random))
{
}

CryptographicKeyLogic::~CryptographicKeyLogic()
{
    SecretWipe(m_password);
}

QString CryptographicKeyLogic::UnexpectedAnswerText(uint16_t command, uint8_t status)
{
    return QString::fromUtf8(v1texts::kUnexpectedFormat)
        .arg(command, 4, 16, QLatin1Char('0'))
        .arg(static_cast<unsigned>(status));
}

void CryptographicKeyLogic::OnOpened()
{
    // The current key. Its answer counts as the answer to a request like any other, so an
    // unasked key reply is not acted on.
    std::vector<uint8_t> payload = BuildV1KeyFetch(m_password);
    SendRequest(V1_KEY, payload);
    m_expectedAnswer = V1_KEY_REPLY;
}

void CryptographicKeyLogic::OnGenerate()
{
    std::string key = m_random ? GenerateV1Key(m_random) : GenerateV1Key();
    m_form.ShowKey(key);
    SecretWipe(key);
}

void CryptographicKeyLogic::OnSave()
{
    std::optional<std::string> key = m_form.ReadKey();
    if (!key || key->size() > V1_KEY_LENGTH) {
        m_prompter.Show({QString::fromUtf8(v1texts::kKeyCharacters), QString::fromUtf8(v1texts::kKeyCaption),
                         PromptIcon::Warning, PromptButtons::Ok});
        if (key) {
            SecretWipe(*key);
        }
        return;
    }
    std::string password = TrimTrailingWhiteSpace(m_password);
    std::vector<uint8_t> payload = BuildV1KeySet(password, *key);
    SecretWipe(password);
    SecretWipe(*key);
    SendRequest(V1_KEY, payload);
    m_expectedAnswer = V1_ANSWER;
}

void CryptographicKeyLogic::OnGatewayFrame(const V1FrameView& frame, const QByteArray& bytes)
{
    // Both requests go out as V1_KEY, so only the kind of answer tells them apart: a key read
    // still answered after "Gem" must neither show the old key nor take the save's answer away.
    if (frame.command != m_expectedAnswer || !TakeAnswer()) {
        return;
    }
    if (frame.command == V1_KEY_REPLY) {
        std::optional<std::string> key =
            DecodeV1KeyReply(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        if (key) {
            m_form.ShowKey(*key);
            SecretWipe(*key);
        } else {
            Show(UnexpectedAnswerText(V1_KEY_REPLY, frame.letter), v1texts::kUnexpectedCaption, PromptIcon::Warning);
        }
        return;
    }
    switch (frame.letter) {
    case V1_ANSWER_WRONG_PASSWORD:
        Show(v1texts::kKeyWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Warning);
        Finish(false);
        break;
    case V1_ANSWER_ACCEPTED:
        Show(v1texts::kKeyChanged, v1texts::kKeyChangedCaption, PromptIcon::Information);
        Finish(true);
        break;
    default:
        Show(UnexpectedAnswerText(V1_ANSWER, frame.letter), v1texts::kUnexpectedCaption, PromptIcon::Warning);
        Finish(false);
        break;
    }
}

} // namespace quarnel
