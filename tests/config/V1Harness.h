#pragma once

#include "config/core/ChangeQNParamsLogic.h"
#include "config/core/CryptographicKeyLogic.h"
#include "config/core/LogInLogic.h"
#include "config/core/PasswordDlgLogic.h"
#include "config/core/V1DialogLink.h"
#include "config/core/V1Dialogs.h"
#include "device/V1Messages.h"
#include "support/ViewFixture.h"

#include <deque>
#include <functional>
#include <memory>
#include <QCoreApplication>

namespace quarnel::test {

const MacAddress kGateway{0x00, 0x1a, 0x58, 0x00, 0x01, 0x02};
const MacAddress kStranger{0x00, 0x1a, 0x58, 0x00, 0x09, 0x09};
inline const std::string kGatewayText = "00:1a:58:00:01:02";

// The forms as the logic sees them: reads return what the test put in, writes are kept.
struct FakeParamsForm final : ChangeQNParamsForm
{
    V1ParameterFields ReadFields() const override { return fields; }
    void ShowFields(const V1ParameterFields& shown) override { fields = shown; }
    void SetAddressTexts(const std::string& ip, const std::string& netmask, const std::string& gateway) override
    {
        fields.ip = ip;
        fields.netmask = netmask;
        fields.gateway = gateway;
    }
    void FocusField(Field field) override { focused = field; }
    void Finish(bool accepted) override { result = accepted; }

    V1ParameterFields fields;
    std::optional<Field> focused;
    std::optional<bool> result;
};

struct FakeLoginForm final : LogInForm
{
    std::optional<std::string> ReadPassword() const override { return password; }
    void ClearPassword() override
    {
        password = "";
        ++cleared;
    }
    void Finish(bool accepted) override { result = accepted; }

    std::optional<std::string> password = std::string("hemmelig");
    int cleared = 0;
    std::optional<bool> result;
};

struct FakePasswordForm final : PasswordDlgForm
{
    Passwords ReadPasswords() const override { return typed; }
    void ClearNewPasswords() override
    {
        typed.next = "";
        typed.confirmation = "";
        ++cleared;
    }
    void Finish(bool accepted) override { result = accepted; }

    Passwords typed{std::string("gammel"), std::string("ny"), std::string("ny")};
    int cleared = 0;
    std::optional<bool> result;
};

struct FakeKeyForm final : CryptographicKeyForm
{
    std::optional<std::string> ReadKey() const override { return key; }
    void ShowKey(const std::string& shown) override { key = shown; }
    void Finish(bool accepted) override { result = accepted; }

    std::optional<std::string> key = std::string();
    std::optional<bool> result;
};

// A real view with fakes behind it, one v1 gateway listed and none selected: the dialogs address
// their gateway by its MAC. Frames reach the dialogs as they would in the program: through the
// view's dispatch to the newest subscription, their events from the event loop.
class V1Fixture : public ViewFixture
{
protected:
    V1Fixture()
    {
        Receive(V1StatusReply(kGateway, "Port 1"));
        sender.sent.clear();
    }

    // A datagram from the network, and the events it caused handed over.
    void Arrive(const Bytes& datagram)
    {
        Receive(datagram);
        QCoreApplication::processEvents();
    }
    void Answer(char letter, const MacAddress& from = kGateway)
    {
        Arrive(V1Frame(V1_ANSWER, from, {static_cast<uint8_t>(letter)}));
    }

    // What went out: command and payload of each frame, the header checked.
    struct Sent
    {
        uint16_t command;
        Bytes payload;
    };
    std::vector<Sent> SentFrames() const
    {
        std::vector<Sent> frames;
        for (const auto& datagram : sender.sent) {
            const Bytes& b = datagram.bytes;
            EXPECT_TRUE(std::equal(kGateway.begin(), kGateway.end(), b.begin() + 6));
            frames.push_back({static_cast<uint16_t>(b[4] << 8 | b[5]), Bytes(b.begin() + 12, b.end())});
        }
        return frames;
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const PromptMessage& m : prompter.Shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    // The desktop's policy, one silent resend after 3 s: the tests that wait for it shorten it.
    V1DialogLink link{&view, RetryPolicy{1, CQuarnelView::NO_ANSWER_TIMEOUT_MS}, false, nullptr};
};

// The sub-dialogs run as real logic with fake forms; `onOpen` plays what the user and the gateway
// do while one is open (its modal loop).
class ScriptedV1Dialogs final : public V1Dialogs
{
public:
    ScriptedV1Dialogs(const V1DialogLink& link, Prompter& prompter) : m_link(link), m_prompter(prompter) {}

    std::optional<std::string> LogIn(const std::string& macText) override
    {
        FakeLoginForm form;
        LogInLogic logic(m_link, m_prompter, form, macText);
        logic.Open();
        opened.push_back("login");
        if (duringLogin) {
            duringLogin(logic, form);
        }
        logic.Close();
        if (!form.result.value_or(false)) {
            return std::nullopt;
        }
        return logic.TakePassword();
    }
    bool ChangePassword(const std::string&) override
    {
        opened.push_back("password");
        return false;
    }
    bool CryptographicKey(const std::string&, const std::string& password) override
    {
        opened.push_back("key with " + password);
        return false;
    }

    std::function<void(LogInLogic&, FakeLoginForm&)> duringLogin;
    std::vector<std::string> opened;

private:
    V1DialogLink m_link;
    Prompter& m_prompter;
};

} // namespace quarnel::test
