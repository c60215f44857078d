/*
 * Carries the program's text to and from the standard streams in the form each one needs. A
 * Windows console gets UTF-16 through the console API, and its typed lines come back the same way.
 * Files, pipes and every stream on other systems get raw UTF-8 bytes and are read byte by byte.
 * Lines typed as input may hold secrets, so every intermediate buffer is wiped before it is
 * dropped. Utf8Writer decodes UTF-8 that arrives in pieces, so a character split across pieces
 * still reaches a console whole.
 */
#include "host/ConsoleText.h"

#include "protocol/SecretWipe.h"

#include <algorithm>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace quarnel {

#ifdef _WIN32

// Whether a stream is a console is asked of the handle behind it: a console handle answers
// GetConsoleMode, a file or a pipe does not.
FileTextStream::FileTextStream(std::FILE* stream) : m_stream(stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    m_console = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
    if (m_console) {
        m_consoleHandle = handle;
    } else {
        // Binary mode keeps LF as LF, so output matches the bytes the program wrote.
        _setmode(_fileno(stream), _O_BINARY);
    }
}

void FileTextStream::WriteUtf16(const char16_t* text, size_t length)
{
    // Bytes that fwrite still holds are flushed first, so text written through the C stream stays
    // ahead of text written straight to the console.
    std::fflush(m_stream);
    while (length > 0) {
        // WriteConsoleW takes a DWORD count and may write less than it is given.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length, 16384));
        DWORD written = 0;
        if (!WriteConsoleW(static_cast<HANDLE>(m_consoleHandle), text, chunk, &written, nullptr) ||
            written == 0) {
            // A failed or empty write drops the rest of the text instead of looping forever.
            return;
        }
        text += written;
        length -= written;
    }
}

std::optional<std::u16string> FileTextStream::ReadUtf16Line()
{
    std::u16string line;
    for (;;) {
        wchar_t c = 0;
        DWORD read = 0;
        // One UTF-16 unit is read at a time. End of input with nothing typed gives none; otherwise
        // the partial line is returned.
        if (!ReadConsoleW(static_cast<HANDLE>(m_consoleHandle), &c, 1, &read, nullptr) || read == 0) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == L'\n') {
            break;
        }
        line.push_back(static_cast<char16_t>(c));
    }
    // Drops the CR of a CR LF ending.
    if (!line.empty() && line.back() == u'\r') {
        line.pop_back();
    }
    return line;
}

#else

// Elsewhere a terminal takes the same UTF-8 bytes as a file.
FileTextStream::FileTextStream(std::FILE* stream) : m_stream(stream)
{}

// Never reached off Windows: m_console stays false, so writers always take the byte path.
void FileTextStream::WriteUtf16(const char16_t*, size_t)
{}

std::optional<std::u16string> FileTextStream::ReadUtf16Line()
{
    return std::nullopt;
}

#endif

void FileTextStream::WriteBytes(const char* bytes, size_t length)
{
    std::fwrite(bytes, 1, length, m_stream);
    std::fflush(m_stream);
}

int FileTextStream::ReadByte()
{
    return std::fgetc(m_stream);
}

void WriteText(TextStream& stream, const QString& text)
{
    if (stream.IsConsole()) {
        stream.WriteUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    stream.WriteBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> ReadTextLine(TextStream& stream)
{
    std::string line;
    if (stream.IsConsole()) {
        std::optional<std::u16string> typed = stream.ReadUtf16Line();
        if (!typed) {
            return std::nullopt;
        }
        QString text = QString::fromUtf16(typed->data(), static_cast<qsizetype>(typed->size()));
        // The line may be a password, so each intermediate copy (UTF-16, QString, UTF-8) is wiped
        // as soon as it has been converted.
        SecretWipe(typed->data(), typed->size() * sizeof(char16_t));
        QByteArray bytes = text.toUtf8();
        SecretWipe(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
        line.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        SecretWipe(bytes.data(), static_cast<size_t>(bytes.size()));
        return line;
    }
    // Room for a long line up front: a growing string would leave copies of a secret behind.
    line.reserve(1024);
    int c = stream.ReadByte();
    if (c == EOF) {
        return std::nullopt;
    }
    for (; c != EOF && c != '\n'; c = stream.ReadByte()) {
        // When the buffer is full, the line is copied into a string reserved at twice the capacity
        // and the old buffer is wiped here, rather than letting push_back reallocate and free an
        // unwiped copy. For example, the 1025th byte moves the line into a 2048-byte buffer.
        if (line.size() == line.capacity()) {
            std::string larger;
            larger.reserve(line.capacity() * 2);
            larger = line;
            SecretWipe(line);
            line.swap(larger);
        }
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

Utf8Writer::Utf8Writer(TextStream& stream) : m_stream(stream), m_decoder(QStringDecoder::Utf8)
{}

Utf8Writer::~Utf8Writer() = default;

void Utf8Writer::Write(std::string_view bytes)
{
    if (!m_stream.IsConsole()) {
        m_stream.WriteBytes(bytes.data(), bytes.size());
        return;
    }
    // The decoder keeps an incomplete trailing UTF-8 sequence between calls and emits it with the
    // next piece.
    const QString text = m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    WriteText(m_stream, text);
}

TextStream& StandardStream(std::FILE* stream)
{
    // Function-local statics: each stream is wrapped once, on first use, and its console test is
    // made then.
    static FileTextStream in(stdin);
    static FileTextStream out(stdout);
    static FileTextStream err(stderr);
    if (stream == stdin) {
        return in;
    }
    // Any stream other than stdin and stderr gets stdout's wrapper.
    return stream == stderr ? err : out;
}

void PrintText(std::FILE* stream, const QString& text)
{
    WriteText(StandardStream(stream), text);
}

} // namespace quarnel
