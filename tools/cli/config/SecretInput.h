#pragma once

#include "device/MacAddress.h"

#include <cstdio>
#include <map>
#include <optional>
#include <QString>
#include <string>

namespace quarnel {

// Where secrets (passwords, access codes, keys) come from. Never the command line, where any user
// sees them in the process list: a file only its owner may read, standard input when asked for
// explicitly, or else the terminal with echo off. Every secret is returned as the Windows-1252
// bytes the gateways keep; a character without a Windows-1252 form is refused, never replaced.
// Callers wipe what they get (SecretWipe).
struct SecretResult
{
    std::optional<std::string> secret; // none: see error
    QString error;                     // Danish, for the user
};

// The first line of `path`, without its line break. Refused when group or others may read or
// write the file.
SecretResult ReadSecretFile(const QString& path);

// One line from standard input, without its line break; an empty line is refused.
SecretResult ReadSecretLine(std::FILE* stream = stdin);

// Asks on the terminal (not standard input or output, which may be redirected) with echo off.
// With `confirm`, asks twice and refuses two different answers. Without a terminal the error says
// so; the caller adds the options that give the secret another way.
SecretResult PromptSecret(const QString& prompt, const QString& confirmPrompt = QString());

// A file of access codes for many gateways, one per line: the MAC address (aa:bb:cc:dd:ee:ff, with
// ':' or '-'), one separator (',', ';', tab or space), then the code to the end of the line (it
// may hold any character; an empty code means none). Empty lines and lines starting with '#' are
// skipped. Refused as a whole when group or others may read or write it, when a line cannot be
// read (its number is in the error, never its text), or when a MAC address comes twice.
struct AccessCodeFile
{
    std::map<MacAddress, std::string> codes; // Windows-1252; wiped by the destructor
    QString error;

    AccessCodeFile() = default;
    AccessCodeFile(AccessCodeFile&&) = default;
    AccessCodeFile& operator=(AccessCodeFile&&) = default;
    AccessCodeFile(const AccessCodeFile&) = delete;
    AccessCodeFile& operator=(const AccessCodeFile&) = delete;
    ~AccessCodeFile();
};
AccessCodeFile ReadAccessCodeFile(const QString& path);


// Whether standard input is a terminal.
bool StdinIsTerminal();

} // namespace quarnel
