/*
 * Entry point for socket tests without widgets, behind the test-network check.
 */
#include "support/NetnsMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    return quarnel::test::RunNetnsTests<QCoreApplication>(argc, argv);
}
