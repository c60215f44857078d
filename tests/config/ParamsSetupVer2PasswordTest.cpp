#include "LogicHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

// The access-code and change-password dialogs of the v2 parameter dialog. What goes to the
// gateway is V2ConfigSessionTest's.
namespace quarnel::test {
namespace {

TEST_F(ParamsSetupVer2LogicTest, AccessCodeIsAskedUntilItMatches)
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
    EXPECT_TRUE(logic->Filled());
    EXPECT_EQ(form.shown, 1);
}

// Each wrong code is said, then asked for again: from where the first was asked, not from
// inside the handling of the one before.
TEST_F(ParamsSetupVer2LogicTest, TenWrongAccessCodesLeaveTheStackNoDeeperThanTheFirst)
{
    dialogs.accessCodes.assign(10, std::string("forkert"));
    dialogs.accessCodes.push_back("hemmelig");
    std::vector<uintptr_t> stackFrames;
    dialogs.during = [&stackFrames] {
        stackFrames.push_back(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    };
    logic->Open();
    ReceiveSession(CheckOf("hemmelig"));
    ASSERT_EQ(stackFrames.size(), 11u);
    EXPECT_TRUE(logic->Filled());
    for (size_t i = 1; i < stackFrames.size(); ++i) {
        // The stack grows down: a deeper call has a lower frame address.
        EXPECT_GE(stackFrames[i], stackFrames[0]) << "try " << i + 1;
    }
}

TEST_F(ParamsSetupVer2LogicTest, CancellingTheAccessCodeClosesTheDialog)
{
    dialogs.accessCodes = {"forkert", std::nullopt};
    logic->Open();
    ReceiveSession(CheckOf("hemmelig"));
    EXPECT_EQ(form.result, std::optional<bool>(false));
    EXPECT_FALSE(logic->Filled());
    EXPECT_EQ(form.shown, 0);
    EXPECT_EQ(link.sent.size(), 1u);
}

// The access-code dialog runs its own loop: a reply arriving meanwhile must not ask again.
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
    EXPECT_TRUE(logic->Filled());
}

// The small dialog opens from the event loop, once the receive path has returned.
TEST_F(ParamsSetupVer2LogicTest, TheAccessCodeDialogNeverOpensInsideTheReceivePath)
{
    dialogs.accessCodes = {"hemmelig"};
    logic->Open();
    link.ReceiveV2(SessionReply(kMac, {CheckOf("hemmelig"), 0, kSessionValue, kSessionKey}));
    EXPECT_EQ(dialogs.accessCodeAsked, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.accessCodeAsked, 1);
    EXPECT_TRUE(logic->Filled());
}

TEST_F(ParamsSetupVer2LogicTest, CancelledPasswordChangeDoesNothing)
{
    OpenReady();
    dialogs.passwords = {std::nullopt};
    logic->OnChangePassword();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(logic->Exchanging());
}

// An OK the checks refuse sends nothing, so the password change under way goes on as it was: its
// acknowledgement is no save and leaves the dialog open with the user's edits.
TEST_F(ParamsSetupVer2LogicTest, ARefusedOkDuringAPasswordChangeLeavesTheDialogOpen)
{
    OpenReady();
    dialogs.passwords = {"ny"};
    logic->OnChangePassword();
    form.controls.hostname = "-" + std::string(70, 'h');
    logic->OnOk();
    EXPECT_FALSE(prompter.Shown().empty());
    ReceiveSession();
    Receive(V2_ACK);
    Receive(V2_ACK);
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_KEYS, V2_SET_PASSWORD}));
    EXPECT_EQ(form.result, std::nullopt);
    EXPECT_FALSE(logic->Exchanging());
}

} // namespace
} // namespace quarnel::test
