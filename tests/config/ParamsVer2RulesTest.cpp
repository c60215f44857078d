/*
 * Checks DefaultHostnameSuffix: the MAC's last three bytes as six capital hex digits, leading
 * zeros kept, the first three bytes ignored.
 */
#include "config/core/ParamsVer2Rules.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(ParamsVer2Rules, DefaultHostnameSuffixIsTheMacTailInCapitals)
{
    const uint8_t mac[6] = {0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(DefaultHostnameSuffix(mac), "ABCDEF");
    const uint8_t low[6] = {0xFF, 0xFF, 0xFF, 0x01, 0x0A, 0x00};
    EXPECT_EQ(DefaultHostnameSuffix(low), "010A00");
}

} // namespace
} // namespace quarnel
