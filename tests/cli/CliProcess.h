#pragma once

// One run of quarnel-cli (the program QUARNEL_CLI names) for the tests in the private test network.
#include "gatewaysim/guard/NetnsGuard.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace quarnel::test {

struct CliRun
{
    int exitCode = -1; // -1: not run, or it did not end in time
    QString out;
    QString err;
};

// Runs the program with `input` on its standard input. Never outside the private test network:
// the program broadcasts wherever it is started.
inline CliRun RunCli(const QStringList& arguments, int timeoutMs = 20000, const QByteArray& input = {})
{
    CliRun run;
    std::string why;
    if (!InHarnessNamespace(&why)) {
        ADD_FAILURE() << "not run: outside the private test network: " << why;
        return run;
    }
    QProcess process;
    process.start(qEnvironmentVariable("QUARNEL_CLI"), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "quarnel-cli did not end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace quarnel::test
