/*
 * Checks the column headers by index and the twelve cell texts that the column functions produce
 * for a decoded v1 status record.
 */
#include "discovery/core/GatewayColumns.h"

#include "device/V1Messages.h"
#include "support/Frames.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace quarnel::test {
namespace {

TEST(GatewayColumns, HeadersInIndexOrder)
{
    QStringList headers;
    // Indexes 0 to GATEWAY_COLUMN_COUNT - 1 give the headers in order; the index just past them
    // gives an empty string.
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        headers << GatewayColumnHeader(column);
    }
    EXPECT_EQ(headers, (QStringList{"Type", "Beskrivelse", "ID-nummer", "Software", "Revision", "MAC adresse",
                                    "IP adresse", "Netmaske", "Gateway", "Port", "Oppetid", "Kryptering"}));
    EXPECT_EQ(GatewayColumnHeader(GATEWAY_COLUMN_COUNT), QString());
}

TEST(GatewayColumns, CellTextsOfAV1RecordWithDanishLetters)
{
    // "Kælder" as the gateway sends it: Windows-1252 bytes.
    const Bytes reply = V1StatusReply({0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e}, "K\xE6lder", 86400);
    // The decoder is handed the reply from offset 12 with a length of 68; the uptime of 86400
    // seconds shows up as "1 dage 0:00:00".
    const auto record = DecodeV1Status(reply.data() + 12, 68);
    QStringList cells;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        cells << GatewayColumnText(*record, column);
    }
    // The ID-nummer cell is empty for this v1 record.
    EXPECT_EQ(cells, (QStringList{"RQ58 v1", QString::fromUtf8("Kælder"), "", "TOT123-3.15", "2003-01-22",
                                  "00:0a:1b:2c:3d:4e", "192.0.2.100", "255.255.255.0", "0.0.0.0", "7211",
                                  "1 dage 0:00:00", "Ja"}));
}

} // namespace
} // namespace quarnel::test
