// Whether the check at start-up leaves firewalld alone, by polkit's answer to the question asked
// without interaction. A fake authority stands in for polkit; nothing is sent.
#include "host/linux/FirewalldCheck.h"

#include <gtest/gtest.h>

namespace quarnel::test {
namespace {

TEST(FirewalldPolkit, OnlyAPasswordPromptKeepsTheStartUpCheckFromAskingFirewalld)
{
    struct Case
    {
        const char* name;
        bool root;
        PolkitAnswer answer;
        bool needsPassword;
        int asked; // times the authority was asked
    };
    const Case cases[] = {
        {"authorized: read as always", false, PolkitAnswer::Authorized, false, 1},
        {"challenge: a password would be asked", false, PolkitAnswer::Challenge, true, 1},
        // firewalld refuses without a prompt; its refusal is the verdict, as before.
        {"not authorized", false, PolkitAnswer::NotAuthorized, false, 1},
        // firewalld then lets only root read, and prompts nobody.
        {"polkit absent", false, PolkitAnswer::Unavailable, false, 1},
        {"root is never prompted, whatever polkit would say", true, PolkitAnswer::Challenge, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const auto authority = [&]() {
            ++asked;
            return c.answer;
        };
        EXPECT_EQ(ReadingNeedsPassword(c.root, authority), c.needsPassword);
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
} // namespace quarnel::test
