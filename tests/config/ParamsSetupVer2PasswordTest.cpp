#include "LogicHarness.h"

#include <gtest/gtest.h>

// The access code and the password change of the v2 parameter dialog.
namespace quarnel::test {
namespace {

TEST_F(ParamsSetupVer2LogicTest, AccessCodeIsAskedUntilItMatchesThenKeysTheSave)
{
    dialogs.accessCodes = {"", "forkert", "hemmelig  "};
    logic->Open();
    ReceiveSession(CheckOf("hemmelig"));

    EXPECT_EQ(dialogs.accessCodeAsked, 3);
    ASSERT_EQ(prompter.Shown().size(), 2u);
    for (const auto& shown : prompter.Shown()) {
        EXPECT_EQ(shown.text, Utf8(texts::kWrongCode));
        EXPECT_EQ(shown.caption, Utf8(texts::kWrongCodeCaption));
    }
    EXPECT_EQ(logic->State(), ExchangeState::Ready);
    EXPECT_TRUE(logic->Filled());

    sender.sent.clear();
    logic->OnOk();
    ReceiveSession(CheckOf("hemmelig"));
    const auto hash = HashOf("hemmelig");
    bool ok = false;
    OpenSecure(sender.sent.back().bytes, SLOT_PASSWORD, hash.data(), kSessionValue, ok);
    EXPECT_TRUE(ok);
    const uint32_t check = static_cast<uint32_t>(hash[16] << 24 | hash[17] << 16 | hash[18] << 8 | hash[19]);
    EXPECT_EQ(record.m_passwordCheck, check);
}

TEST_F(ParamsSetupVer2LogicTest, CancellingTheAccessCodeClosesTheDialog)
{
    dialogs.accessCodes = {"forkert", std::nullopt};
    logic->Open();
    ReceiveSession(CheckOf("hemmelig"));
    EXPECT_EQ(form.result, std::optional<bool>(false));
    EXPECT_FALSE(logic->Filled());
    EXPECT_EQ(form.shown, 0);
    EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(ParamsSetupVer2LogicTest, ASecondSessionReplyDuringTheAccessCodeDialogDoesNotAskTwice)
{
    dialogs.accessCodes = {"hemmelig"};
    dialogs.during = [this] {
        dialogs.during = nullptr;
        ReceiveSession(CheckOf("hemmelig"), kSessionValue + 5);
    };
    logic->Open();
    ReceiveSession(CheckOf("hemmelig"));
    EXPECT_EQ(dialogs.accessCodeAsked, 1);
    EXPECT_EQ(form.shown, 1);
    EXPECT_EQ(logic->State(), ExchangeState::Ready);
}

TEST_F(ParamsSetupVer2LogicTest, PasswordChangeResetsKeysThenSetsTheHashBothUnderTheOldKey)
{
    struct Case
    {
        const char* oldPassword; // "" = gateway without password
        const char* newPassword;
    };
    for (const Case c : {Case{"", "ny kode  "}, Case{"gammel", "ny kode"}, Case{"gammel", "   "}}) {
        SCOPED_TRACE(std::string(c.oldPassword) + " -> " + c.newPassword);
        Harness t;
        const bool protectedBefore = *c.oldPassword != 0;
        if (protectedBefore) {
            t.dialogs.accessCodes = {c.oldPassword};
        }
        t.logic->Open();
        t.ReceiveSession(protectedBefore ? CheckOf(c.oldPassword) : std::array<uint8_t, 4>{});
        t.sender.sent.clear();

        t.dialogs.passwords = {c.newPassword};
        t.logic->OnChangePassword();
        EXPECT_EQ(t.SentCommands(), std::vector<uint16_t>{V2_REQUEST});
        EXPECT_FALSE(t.timer.running);
        t.ReceiveSession(protectedBefore ? CheckOf(c.oldPassword) : std::array<uint8_t, 4>{});
        t.Receive(V2_ACK);
        t.Receive(V2_ACK);
        ASSERT_EQ(t.SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_KEYS, V2_SET_PASSWORD}));
        EXPECT_TRUE(t.prompter.Shown().empty());
        EXPECT_EQ(t.logic->State(), ExchangeState::Idle);

        const auto oldHash = HashOf(c.oldPassword);
        const int oldSlot = protectedBefore ? SLOT_PASSWORD : SLOT_SESSION;
        const uint8_t* oldKey = protectedBefore ? oldHash.data() : kSessionKey.data();
        bool ok = false;
        const auto keys = OpenSecure(t.sender.sent[1].bytes, oldSlot, oldKey, kSessionValue, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(keys, std::vector<uint8_t>(36, 0));
        const auto newHash = HashOf(c.newPassword);
        const auto hash = OpenSecure(t.sender.sent[2].bytes, oldSlot, oldKey, kSessionValue, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(hash, std::vector<uint8_t>(newHash.begin(), newHash.end()));

        // From now on the new password keys the dialog's frames (the session key when it is empty).
        t.logic->OnOk();
        const uint32_t later = kSessionValue + 60;
        t.ReceiveSession({}, later);
        const bool protectedAfter = newHash != std::array<uint8_t, 20>{};
        OpenSecure(t.sender.sent.back().bytes, protectedAfter ? SLOT_PASSWORD : SLOT_SESSION,
                   protectedAfter ? newHash.data() : kSessionKey.data(), later, ok);
        EXPECT_TRUE(ok);
    }
}

TEST_F(ParamsSetupVer2LogicTest, RefusedPasswordChangeKeepsTheOldPassword)
{
    for (const bool refuseKeys : {true, false}) {
        Harness t;
        t.dialogs.accessCodes = {"gammel"};
        t.logic->Open();
        t.ReceiveSession(CheckOf("gammel"));
        t.dialogs.passwords = {"ny"};
        t.logic->OnChangePassword();
        t.ReceiveSession(CheckOf("gammel"));
        if (!refuseKeys) {
            t.Receive(V2_ACK);
        }
        t.Receive(V2_NAK);
        ASSERT_EQ(t.prompter.Shown().size(), 1u);
        EXPECT_EQ(t.prompter.Shown()[0].text,
                  Utf8(refuseKeys ? texts::kKeyResetRefused : texts::kPasswordRefused));
        EXPECT_EQ(t.logic->State(), ExchangeState::Idle);

        t.logic->OnOk();
        t.ReceiveSession(CheckOf("gammel"));
        const auto oldHash = HashOf("gammel");
        bool ok = false;
        OpenSecure(t.sender.sent.back().bytes, SLOT_PASSWORD, oldHash.data(), kSessionValue, ok);
        EXPECT_TRUE(ok);
    }
}

TEST_F(ParamsSetupVer2LogicTest, CancelledPasswordChangeDoesNothing)
{
    OpenReady();
    dialogs.passwords = {std::nullopt};
    logic->OnChangePassword();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(logic->State(), ExchangeState::Ready);
}

TEST_F(ParamsSetupVer2LogicTest, OkDuringThePasswordChangeAbandonsIt)
{
    OpenReady();
    dialogs.passwords = {"ny"};
    logic->OnChangePassword();
    logic->OnOk();
    ReceiveSession();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST, V2_SET_PARAMETERS}));
}

} // namespace
} // namespace quarnel::test
