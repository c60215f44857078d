/*
 * Assembles the change log from a fixed table of pieces, each plain or bold, and records the range
 * each bold piece occupies. DocumentPosition maps those CR LF offsets to positions in the same
 * text with single line breaks.
 */
#include "shell/RevisionLogText.h"

namespace quarnel {

namespace {

struct Piece
{
    // UTF-8, decoded with fromUtf8 because the table holds Danish letters.
    const char* text;
    bool bold;
};

// clang-format off
constexpr Piece PIECES[] = {
    {"Revisionslog for Quarnel og RQ58\r\n\r\n", false},
    {"2002-03-25", true},
    {"   (RQ58)\r\n", false},
    {"Tekst på web-side ændret fra \"Adgangskode\" til \"Kryptering\"\r\n\r\n", false},
    {"2002-06-04", true},
    {"   (RQ58)\r\n", false},
    {"Mulighed for kloning slået til. Denne ændring har ikke nogen betydning for virkemåden af RQ58,\r\n", false},
    {"men gør det nemmere at programmere modulerne der sidder inde i RQ58.\r\n\r\n", false},
    {"2002-10-08", true},
    {"   (Quarnel)\r\n", false},
    {"Når der før blev trykket på [Genopfrisk], kom der en ny dialog op, hvor der skulle svares OK\r\n", false},
    {"Det er nu lavet om, så der kommer en dialog med en progress-bar. Dialogen lukker automatisk\r\n", false},
    {"når programmet er færdig med at søge efter Gateways\r\n\r\n", false},
    {"2003-01-22", true},
    {"   (Quarnel og RQ58)\r\n", false},
    {"Det er nu muligt at have en netmaske der er forskellig fra 255.255.255.0\r\n", false},
    {"Hvis Quarnel opdager en RQ58 med en netmaske forskellig fra 255.255.255.0, og revisionsdatoen\r\n", false},
    {"er ældre end 2003-01-22, kommer programmet med en advarsel.\r\n\r\n", false},
    {"2014-05-28", true},
    {"   (Quarnel og RQ58 v2)\r\n", false},
    {"Det er nu muligt at konfigurere RQ58 v2\r\n\r\n", false},
    {"2019-09-03", true},
    {"   (Quarnel)\r\n", false},
    {"Programmet detekterer, om Windows' firewall er åben. Er den ikke, forsøges det at åbne den.\r\n", false},
};
// clang-format on

} // namespace

RevisionLogContent BuildRevisionLogText()
{
    RevisionLogContent content;
    for (const Piece& piece : PIECES) {
        // start is taken before appending and the end after, so a 10-character bold piece appended
        // at offset 36 gives the range [36, 46).
        const int start = static_cast<int>(content.text.size());
        content.text += QString::fromUtf8(piece.text);
        if (piece.bold) {
            content.boldRanges.emplace_back(start, static_cast<int>(content.text.size()));
        }
    }
    return content;
}

int DocumentPosition(const QString& crlfText, int position)
{
    int carriageReturns = 0;
    // Counts each CR that comes directly before an LF below position, since each such pair shrinks
    // to one break; a lone CR counts nothing. In "ab\r\ncd", position 5 ('d') has one pair before
    // it and maps to 4.
    for (int i = 0; i < position && i < crlfText.size(); ++i) {
        if (crlfText.at(i) == QLatin1Char('\r') && i + 1 < crlfText.size() &&
            crlfText.at(i + 1) == QLatin1Char('\n')) {
            ++carriageReturns;
        }
    }
    return position - carriageReturns;
}

} // namespace quarnel
