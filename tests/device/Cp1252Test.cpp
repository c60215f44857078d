#include "device/Cp1252.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(Cp1252, ConvertsDanishAndHighControlCharacters)
{
    struct Case
    {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"Lager 7", "Lager 7"},
        {"\xE6\xF8\xE5\xC6\xD8\xC5", "æøåÆØÅ"},
        {"\x80", "€"},
        {"\x8A\x9F", "ŠŸ"},
        {"\x96 \x93x\x94", "– “x”"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    // The bytes the code page leaves undefined come out as the C1 controls of the same value.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
}

TEST(Cp1252, CharactersWithoutAFormAndMalformedUtf8BecomeQuestionMarks)
{
    struct Case
    {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"中", "?"},
        {"a😀b", "a?b"},
        {"\u0080", "?"},         // a C1 control that the code page does define otherwise
        {"\xC0\x80", "??"},      // overlong zero
        {"\xED\xA0\x80", "???"}, // surrogate
        {"\xF4\x90\x80\x80", "????"},
        {"\x80x", "?x"}, // lone continuation byte
        {"x\xC3", "x?"}, // cut sequence at the end
        {"\xC3(", "?("}, // lead byte without continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

} // namespace
} // namespace quarnel
