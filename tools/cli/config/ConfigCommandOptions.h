#pragma once

#include "config/core/GatewayChange.h"
#include "GatewayConfigurator.h"

#include <optional>
#include <QString>
#include <QStringList>

namespace quarnel {

// Where one secret comes from; never the command line itself.
struct SecretSource
{
    QString file;           // --...-file FILE
    bool stdinLine = false; // --...-stdin: one line of standard input
    // Neither: the terminal is asked, with echo off.
};

// The options of `quarnel-cli set|password|key MAC ...`.
struct ConfigCommandOptions
{
    enum class Command
    {
        Set,
        Password,
        Key,
    };

    Command command = Command::Set;
    MacAddress mac{};
    QString adapter;   // name or IPv4 address; empty: the first usable adapter
    int waitMs = DEFAULT_WAIT_MS; // how long the search for the gateway may take
    bool json = false;
    ConfigOptions config;

    SecretSource accessCode;  // --password-file / --password-stdin: the gateway's current password
    GatewayChange change;     // set
    SecretSource newPassword; // password: --new-password-file / --new-password-stdin
    bool removePassword = false;
    KeyAction keyAction = KeyAction::Show; // key
    SecretSource key;                      // key --set: --key-file / --key-stdin
};

struct ConfigCommandParse
{
    std::optional<ConfigCommandOptions> options;
    QString error; // Danish, set when options is empty
};

// True when the first argument names one of these commands.
bool IsConfigCommand(const QStringList& arguments);
// Reads the arguments after the program name, the command first.
ConfigCommandParse ParseConfigArguments(const QStringList& arguments);

} // namespace quarnel
