#include <gtest/gtest.h>
#include <QCoreApplication>

// Timers and queued calls need an application object on the test's thread.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
