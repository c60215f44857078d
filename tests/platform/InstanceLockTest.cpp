// The lock that keeps one instance per user: held while its holder lives, free the moment it goes.
#include "shell/InstanceLock.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace quarnel {
namespace {

TEST(InstanceLock, HeldWhileItsHolderLivesAndFreeOnceItIsGone)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    auto first = std::make_unique<InstanceLock>(directory.path());
    InstanceLock second(directory.path());
    EXPECT_EQ(first->TryTake(), InstanceLock::Outcome::Taken);
    EXPECT_EQ(second.TryTake(), InstanceLock::Outcome::HeldElsewhere);
    first.reset();
    EXPECT_EQ(second.TryTake(), InstanceLock::Outcome::Taken);
}

TEST(InstanceLock, EachUserFolderHasALockOfItsOwn)
{
    QTemporaryDir mine;
    QTemporaryDir theirs;
    InstanceLock a(mine.path());
    InstanceLock b(theirs.path());
    EXPECT_NE(a.Name(), b.Name());
    EXPECT_EQ(a.TryTake(), InstanceLock::Outcome::Taken);
    EXPECT_EQ(b.TryTake(), InstanceLock::Outcome::Taken);
}

} // namespace
} // namespace quarnel
