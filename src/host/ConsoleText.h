#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <QString>
#include <QStringDecoder>
#include <string>
#include <string_view>

namespace quarnel {

// One standard stream as the text writer sees it. A console window shows UTF-16 text; a file or a
// pipe takes the program's UTF-8 bytes exactly as written, with no line break translated (a CSV
// that already ends its lines in CR LF must not get a second CR).
class TextStream
{
public:
    virtual ~TextStream() = default;

    // True when a person reads (or types into) a console window.
    virtual bool IsConsole() const = 0;
    // Console only.
    virtual void WriteUtf16(const char16_t* text, size_t length) = 0;
    // Files and pipes only.
    virtual void WriteBytes(const char* bytes, size_t length) = 0;
    // Console only: one line as typed, without its line break; none at the end of input.
    virtual std::optional<std::u16string> ReadUtf16Line() = 0;
    // Files and pipes only: the next byte, or EOF.
    virtual int ReadByte() = 0;
};

// A C stream of this process as a TextStream. On Windows, one that is no console is switched to
// binary mode, so that the C runtime never turns an LF into CR LF behind the program's back.
class FileTextStream final : public TextStream
{
public:
    explicit FileTextStream(std::FILE* stream);

    bool IsConsole() const override { return m_console; }
    void WriteUtf16(const char16_t* text, size_t length) override;
    void WriteBytes(const char* bytes, size_t length) override;
    std::optional<std::u16string> ReadUtf16Line() override;
    int ReadByte() override;

private:
    std::FILE* m_stream;
    [[maybe_unused]] void* m_consoleHandle = nullptr; // Windows: the console's handle
    bool m_console = false;
};

// Writes `text` as the stream needs it: UTF-16 to a console, UTF-8 bytes elsewhere.
void WriteText(TextStream& stream, const QString& text);
// One line of input as UTF-8, without its LF or CR LF; none when the input has ended before any
// character. The caller wipes it when it holds a secret; the reader leaves no other copy.
std::optional<std::string> ReadTextLine(TextStream& stream);

// Writes UTF-8 that arrives in pieces, as a report writer hands it over: a piece may end inside
// a character, which a console then receives whole with the next piece.
class Utf8Writer final
{
public:
    explicit Utf8Writer(TextStream& stream);
    ~Utf8Writer();
    void Write(std::string_view bytes);

private:
    TextStream& m_stream;
    QStringDecoder m_decoder;
};

// The process's own standard streams: stdin, stdout and stderr (anything else is taken as stdout).
TextStream& StandardStream(std::FILE* stream);

// Writes to a standard stream at once: messages must not wait behind a later crash or prompt.
void PrintText(std::FILE* stream, const QString& text);

} // namespace quarnel
