/*
 * Reads secrets from a private file, from standard input or from the terminal with echo off, and
 * turns each into the exact Windows-1252 bytes the gateways keep. Both file readers share
 * ReadPrivateFile, which checks the opened file and returns its raw bytes. TakeLine then splits
 * off lines, and FromUtf8 converts one line and wipes the UTF-8 text it came from. Each
 * intermediate buffer holding secret bytes is wiped once it has been copied on, including on error
 * paths. Error texts are Danish and meant for the user.
 */
#include "SecretInput.h"

#include "config/core/GatewayChange.h"
#include "config/core/V1Secrets.h"
#include "host/ConsoleText.h"
#include "protocol/SecretWipe.h"

#include <cstdio>
#include <QRegularExpression>

#ifdef _WIN32
#include <conio.h>
#include <io.h>
#include <QFile>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace quarnel {
namespace {

// Upper bound on what is read from a secret file (1 << 20 = 1 048 576 bytes). A larger file is not
// refused; reading stops at about this size.
constexpr size_t MAX_FILE_BYTES = 1 << 20;

// Reads the whole file into `bytes`; an error text otherwise.
QString ReadPrivateFile(const QString& path, std::string& bytes)
{
#ifdef _WIN32
    // Windows keeps who may read a file in its access list, not in mode bits; the user's profile
    // folders are private by default.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("filen '%1' kan ikke læses").arg(path);
    }
    QByteArray all = file.read(MAX_FILE_BYTES);
    bytes.assign(all.constData(), static_cast<size_t>(all.size()));
    // The bytes now live in the caller's string, so the QByteArray's copy is wiped.
    SecretWipe(all.data(), static_cast<size_t>(all.size()));
    return {};
#else
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return QStringLiteral("filen '%1' kan ikke læses").arg(path);
    }
    // The file that was opened is the one checked, whatever the name points to meanwhile.
    struct stat status
    {
    };
    // fstat on the descriptor, not the name, so the checks apply to the file actually read.
    // Directories, FIFOs and devices are refused here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QStringLiteral("'%1' er ikke en almindelig fil").arg(path);
    }
    // Any group or other bit refuses the file, whether read, write or execute: mode 0640 is
    // refused, 0600 passes.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return QStringLiteral("filen '%1' kan læses eller ændres af andre end dig; gør den privat med "
                              "chmod 600 '%1'")
            .arg(path);
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < MAX_FILE_BYTES) {
        bytes.append(buffer, static_cast<size_t>(got));
    }
    // The stack buffer still holds the last chunk read.
    SecretWipe(buffer, sizeof buffer);
    ::close(fd);
    // got is negative only on a read error. It is zero at end of file and positive when the size
    // cap ended the loop, and both of those count as success.
    return got < 0 ? QStringLiteral("filen '%1' kan ikke læses").arg(path) : QString();
#endif
}

// One line's text without its line break (LF or CR LF).
std::string TakeLine(const std::string& bytes, size_t& at)
{
    // find gives npos when there is no '\n', and min clamps that to the size, so a last line
    // without a break runs to the end. For "ab\r\ncd" from 0: end 3, stop 2, line "ab", at 4; then
    // end 6, line "cd", at 7.
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    size_t stop = end;
    if (stop > at && bytes[stop - 1] == '\r') {
        --stop;
    }
    std::string line = bytes.substr(at, stop - at);
    // at may pass bytes.size() here, which ends the caller's loop.
    at = end + 1;
    return line;
}

SecretResult FromUtf8(std::string& text)
{
    SecretResult result;
    result.secret = Utf8ToCp1252Exact(text);
    // The UTF-8 text is wiped whether or not it converted.
    SecretWipe(text);
    if (!result.secret) {
        result.error = QStringLiteral("adgangskoden har tegn, som gatewayen ikke kan gemme");
    }
    return result;
}

#ifndef _WIN32
// Reads one line from the terminal with echo off; none when there is no terminal.
std::optional<std::string> ReadHidden(const QString& prompt)
{
    // The controlling terminal rather than stdin or stdout, which may be redirected. Without one,
    // the open fails and there is nothing to ask.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        return std::nullopt;
    }
    const QByteArray shown = prompt.toUtf8();
    (void)!::write(tty, shown.constData(), static_cast<size_t>(shown.size()));
    termios saved{};
    // When the descriptor is not a terminal, echo is left alone and the line is still read.
    const bool terminal = ::tcgetattr(tty, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL keeps the Enter key's newline visible, so the next output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c = 0;
    // Byte by byte up to '\n' or end of input. A CR, if any, stays in the line.
    while (::read(tty, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    c = 0;
    if (terminal) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    }
    ::close(tty);
    return line;
}
#else
std::optional<std::string> ReadHidden(const QString& prompt)
{
    PrintText(stderr, prompt);
    QString typed;
    // _getwch reads a UTF-16 unit without echo. Enter gives CR, which ends the line.
    for (wint_t c = _getwch(); c != L'\r' && c != L'\n'; c = _getwch()) {
        typed.append(QChar(static_cast<char16_t>(c)));
    }
    PrintText(stderr, QStringLiteral("\n"));
    // toStdString yields UTF-8, which FromUtf8 then converts.
    std::string line = typed.toStdString();
    SecretWipe(typed.data(), static_cast<size_t>(typed.size()) * sizeof(QChar));
    return line;
}
#endif

} // namespace

AccessCodeFile::~AccessCodeFile()
{
    for (auto& entry : codes) {
        SecretWipe(entry.second);
    }
}

bool StdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

SecretResult ReadSecretFile(const QString& path)
{
    std::string bytes;
    // On error, bytes may hold part of the file, so it is wiped before returning.
    if (QString error = ReadPrivateFile(path, bytes); !error.isEmpty()) {
        SecretWipe(bytes);
        return {std::nullopt, error};
    }
    size_t at = 0;
    // Only the first line is used; the rest is wiped with the buffer.
    std::string line = TakeLine(bytes, at);
    SecretWipe(bytes);
    return FromUtf8(line);
}

SecretResult ReadSecretLine(std::FILE* stream)
{
    FileTextStream input(stream);
    // End of input gives none, which becomes empty and is refused below.
    std::string line = ReadTextLine(input).value_or(std::string());
    // A pipe that gave nothing (an unset variable, a closed input) must not pass for a password.
    if (line.empty()) {
        return {std::nullopt, QStringLiteral("standard input gav en tom linje")};
    }
    return FromUtf8(line);
}

SecretResult PromptSecret(const QString& prompt, const QString& confirmPrompt)
{
    std::optional<std::string> first = ReadHidden(prompt);
    if (!first) {
        return {std::nullopt, QStringLiteral("der er ingen terminal at spørge på")};
    }
    if (!confirmPrompt.isEmpty()) {
        std::optional<std::string> second = ReadHidden(confirmPrompt);
        // A second read that failed counts as a mismatch.
        const bool same = second && *second == *first;
        if (second) {
            SecretWipe(*second);
        }
        if (!same) {
            SecretWipe(*first);
            return {std::nullopt, QStringLiteral("de to adgangskoder er ikke ens")};
        }
    }
    return FromUtf8(*first);
}

AccessCodeFile ReadAccessCodeFile(const QString& path)
{
    AccessCodeFile file;
    std::string bytes;
    if (QString error = ReadPrivateFile(path, bytes); !error.isEmpty()) {
        SecretWipe(bytes);
        file.error = error;
        return file;
    }
    size_t at = 0;
    // number counts every line, skipped ones too, so an error names the file's own line number.
    for (int number = 1; at < bytes.size(); ++number) {
        std::string line = TakeLine(bytes, at);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The MAC text must be followed at once by one separator character. A shorter line, or
        // another character there, gives none without parsing.
        const std::optional<MacAddress> mac =
            line.size() > MAC_TEXT_LENGTH &&
                    std::string_view(",; \t").find(line[MAC_TEXT_LENGTH]) != std::string_view::npos
                ? ParseMacTextStrict(std::string_view(line.data(), MAC_TEXT_LENGTH))
                : std::nullopt;
        std::string code = mac ? line.substr(18) : std::string();
        // The line is wiped in every case; code holds the only copy of the secret.
        SecretWipe(line);
        if (!mac) {
            file.error =
                QStringLiteral("%1, linje %2: der skal stå en MAC-adresse, et skilletegn og adgangskoden")
                    .arg(path)
                    .arg(number);
        } else if (file.codes.count(*mac) != 0) {
            // A repeated MAC address is refused at its second line.
            file.error = QStringLiteral("%1, linje %2: MAC-adressen står der allerede").arg(path).arg(number);
        } else if (SecretResult converted = FromUtf8(code); !converted.secret) {
            file.error = QStringLiteral("%1, linje %2: %3").arg(path).arg(number).arg(converted.error);
        } else {
            file.codes[*mac] = std::move(*converted.secret);
            SecretWipe(*converted.secret);
        }
        // The first bad line stops reading.
        if (!file.error.isEmpty()) {
            break;
        }
    }
    SecretWipe(bytes);
    // The file is refused as a whole: codes taken from earlier lines are wiped and dropped.
    if (!file.error.isEmpty()) {
        for (auto& entry : file.codes) {
            SecretWipe(entry.second);
        }
        file.codes.clear();
    }
    return file;
}

} // namespace quarnel
