/*
 * Checks InstanceServerName under both rule sets. With Unix rules the name is quarnel.sock inside
 * the given folder, joined by a single slash whether or not the folder ends in one. With Windows
 * rules the name starts with "quarnel-", is 24 characters long, holds no slash, backslash or
 * colon, and does not show the folder's text. Folders that differ only in case, slash style or a
 * trailing slash share a name, while different folders get different names.
 */
#include "shell/InstanceName.h"

#include <gtest/gtest.h>
#include <string>

namespace quarnel {
namespace {

TEST(InstanceName, UnixSocketLiesBesideTheLock)
{
    EXPECT_EQ(InstanceServerName("/run/user/1000", LocalSocketRules::Unix), "/run/user/1000/quarnel.sock");
    EXPECT_EQ(InstanceServerName("/tmp/", LocalSocketRules::Unix), "/tmp/quarnel.sock");
}

TEST(InstanceName, WindowsPipeNameIsShortPlainAndPerFolder)
{
    // A 300-character user part checks that the name length does not follow the folder length.
    const std::string longProfile = "C:/Users/" + std::string(300, 'x') + "/AppData/Local/Halmor Quarnel/Quarnel";
    const std::string anna = InstanceServerName("C:/Users/Anna/AppData/Local/Halmor Quarnel/Quarnel",
                                                LocalSocketRules::Windows);
    for (const std::string& name :
         {anna, InstanceServerName(longProfile, LocalSocketRules::Windows),
          InstanceServerName("C:/Users/Søren/AppData/Local/Quarnel", LocalSocketRules::Windows)}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.rfind("quarnel-", 0), 0u);
        EXPECT_EQ(name.size(), 24u);
        EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos);
        // The user folder's name must not appear in the pipe name.
        EXPECT_EQ(name.find("Anna"), std::string::npos);
    }

    // Windows ignores case and takes either slash: one folder, one name.
    EXPECT_EQ(InstanceServerName("c:\\users\\anna\\appdata\\local\\halmor quarnel\\quarnel\\",
                                 LocalSocketRules::Windows),
              anna);
    EXPECT_NE(InstanceServerName("C:/Users/Bo/AppData/Local/Halmor Quarnel/Quarnel", LocalSocketRules::Windows),
              anna);
}

} // namespace
} // namespace quarnel
