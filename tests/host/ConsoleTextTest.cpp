// The one text writer and reader of the programs that print: what a console, a file and a pipe
// each receive, with a fake standard stream.
#include "host/ConsoleText.h"

#include <gtest/gtest.h>
#include <string>

namespace quarnel {
namespace {

// Stands in for a standard stream. As a console it takes only UTF-16 writes and reads typed UTF-16
// lines; otherwise it takes only bytes and reads its input byte by byte. A write of the wrong kind
// fails the test.
class FakeStream final : public TextStream
{
public:
    explicit FakeStream(bool console, std::string input = {}, std::u16string typed = {})
        : m_console(console), m_input(std::move(input)), m_typed(std::move(typed))
    {}

    bool IsConsole() const override { return m_console; }
    void WriteUtf16(const char16_t* text, size_t length) override
    {
        ASSERT_TRUE(m_console) << "UTF-16 written to a file or a pipe";
        shown.append(text, length);
    }
    void WriteBytes(const char* bytes, size_t length) override
    {
        ASSERT_FALSE(m_console) << "bytes written to a console";
        written.append(bytes, length);
    }
    std::optional<std::u16string> ReadUtf16Line() override
    {
        if (m_typedAt >= m_typed.size()) {
            return std::nullopt;
        }
        // find gives npos when no newline is left, clamped to the end, so a last line without a
        // break is read whole. m_typedAt then passes the size, and the next read gives nullopt.
        const size_t end = std::min(m_typed.find(u'\n', m_typedAt), m_typed.size());
        std::u16string line = m_typed.substr(m_typedAt, end - m_typedAt);
        m_typedAt = end + 1;
        // A trailing CR from a CR LF line end is dropped.
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        return line;
    }
    int ReadByte() override
    {
        // Bytes are widened through unsigned char, so values above 0x7F stay positive and cannot
        // be mistaken for EOF.
        return m_inputAt < m_input.size() ? static_cast<unsigned char>(m_input[m_inputAt++]) : EOF;
    }

    std::u16string shown;
    std::string written;

private:
    bool m_console;
    std::string m_input;
    std::u16string m_typed;
    size_t m_inputAt = 0;
    size_t m_typedAt = 0;
};

// Starts with a byte order mark and holds non-ASCII letters and CR LF line ends, the cases where
// console and file output differ.
const QString kCsv = QStringLiteral("\uFEFFNetværkskort;Beskrivelse\r\neth0;Kælder\r\n");

TEST(ConsoleText, AConsoleGetsTheTextAsUtf16AndAFileTheBytesAsWritten)
{
    FakeStream console(true);
    WriteText(console, kCsv);
    EXPECT_EQ(console.shown, kCsv.toStdU16String());

    // A file keeps every byte: one CR LF where one was written, the byte order mark first.
    FakeStream file(false);
    WriteText(file, kCsv);
    EXPECT_EQ(file.written, kCsv.toUtf8().toStdString());
}

TEST(ConsoleText, AReportHandedOverInPiecesReachesAConsoleWhole)
{
    const std::string bytes = kCsv.toUtf8().toStdString();
    // Every cut, among them those inside "æ" and inside the byte order mark.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        FakeStream console(true);
        FakeStream pipe(false);
        Utf8Writer toConsole(console);
        Utf8Writer toPipe(pipe);
        for (Utf8Writer* writer : {&toConsole, &toPipe}) {
            writer->Write(std::string_view(bytes).substr(0, cut));
            writer->Write(std::string_view(bytes).substr(cut));
        }
        // The console is shown no byte order mark.
        EXPECT_EQ(console.shown, kCsv.mid(1).toStdU16String()) << "cut at " << cut;
        EXPECT_EQ(pipe.written, bytes) << "cut at " << cut;
    }
}

TEST(ConsoleText, ALineIsReadAsUtf8WithoutItsLineBreak)
{
    const std::string longLine(5000, 'x');
    struct Case
    {
        const char* name;
        bool console;
        std::string bytes;
        std::u16string typed;
        std::optional<std::string> line;
    };
    // Covers CR LF and LF ends, a last line without a break, an empty line against no input at all
    // (nullopt), and a 5000-byte line. Console text is typed as UTF-16 but expected back as UTF-8.
    const Case cases[] = {
        {"typed in a console", true, {}, u"Søg1234\r\nnext", "S\xC3\xB8g1234"},
        {"piped, CR LF", false, "S\xC3\xB8g\r\nnext", {}, "S\xC3\xB8g"},
        {"piped, LF", false, "abc\n", {}, "abc"},
        {"piped, no line break at the end", false, "abc", {}, "abc"},
        {"piped, an empty line", false, "\n", {}, ""},
        {"piped, nothing at all", false, "", {}, std::nullopt},
        {"console, input ended", true, {}, {}, std::nullopt},
        {"piped, longer than the first buffer", false, longLine + "\n", {}, longLine},
    };
    for (const Case& c : cases) {
        FakeStream stream(c.console, c.bytes, c.typed);
        EXPECT_EQ(ReadTextLine(stream), c.line) << c.name;
    }
}

} // namespace
} // namespace quarnel
