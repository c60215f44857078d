#include "host/ConsoleText.h"

#include "protocol/SecretWipe.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace quarnel {
namespace {

#ifdef _WIN32

// A standard stream of a Windows process. Whether it is a console is asked of the handle behind
// it: a console handle answers GetConsoleMode, a file or a pipe does not. Anything else is put
// into binary mode once, so the C runtime never turns an LF into CR LF behind our back.
class StandardTextStream final : public TextStream
{
public:
    explicit StandardTextStream(std::FILE* stream) : m_stream(stream)
    {
        m_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
        DWORD mode = 0;
        m_console = m_handle != INVALID_HANDLE_VALUE && GetConsoleMode(m_handle, &mode) != 0;
        if (!m_console) {
            _setmode(_fileno(stream), _O_BINARY);
        }
    }

    bool IsConsole() const override { return m_console; }

    void WriteUtf16(const char16_t* text, size_t length) override
    {
        std::fflush(m_stream);
        while (length > 0) {
            // WriteConsoleW takes a DWORD count and may write less than it is given.
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length, 16384));
            DWORD written = 0;
            if (!WriteConsoleW(m_handle, text, chunk, &written, nullptr) || written == 0) {
                return;
            }
            text += written;
            length -= written;
        }
    }

    void WriteBytes(const char* bytes, size_t length) override
    {
        std::fwrite(bytes, 1, length, m_stream);
        std::fflush(m_stream);
    }

    std::optional<std::u16string> ReadUtf16Line() override
    {
        std::u16string line;
        for (;;) {
            wchar_t c = 0;
            DWORD read = 0;
            if (!ReadConsoleW(m_handle, &c, 1, &read, nullptr) || read == 0) {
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
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        return line;
    }

    int ReadByte() override { return std::fgetc(m_stream); }

private:
    std::FILE* m_stream;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_console = false;
};

#else

// Elsewhere a terminal takes the same UTF-8 bytes as a file.
class StandardTextStream final : public TextStream
{
public:
    explicit StandardTextStream(std::FILE* stream) : m_stream(stream) {}

    bool IsConsole() const override { return false; }
    void WriteUtf16(const char16_t*, size_t) override {}
    void WriteBytes(const char* bytes, size_t length) override
    {
        std::fwrite(bytes, 1, length, m_stream);
        std::fflush(m_stream);
    }
    std::optional<std::u16string> ReadUtf16Line() override { return std::nullopt; }
    int ReadByte() override { return std::fgetc(m_stream); }

private:
    std::FILE* m_stream;
};

#endif

} // namespace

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
    const QString text = m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    WriteText(m_stream, text);
}

TextStream& StandardStream(std::FILE* stream)
{
    static StandardTextStream in(stdin);
    static StandardTextStream out(stdout);
    static StandardTextStream err(stderr);
    if (stream == stdin) {
        return in;
    }
    return stream == stderr ? err : out;
}

void PrintText(std::FILE* stream, const QString& text)
{
    WriteText(StandardStream(stream), text);
}

} // namespace quarnel
