/*
 * Builds a made-up fleet for the print tests and the sample tool. SampleGateway turns an index
 * into one gateway record, choosing the v1 or v2 kind and every field from the index alone, so the
 * same n always gives the same record. SampleReport puts a fixed PC block over rows whose cells
 * come from the gateway list's own column functions, with one row per index from 0 up.
 */
#pragma once

#include "device/GatewayRecord.h"
#include "device/GatewayRecordV2.h"
#include "discovery/core/GatewayColumns.h"
#include "shell/print/GatewayReport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel::test {

// A site's fleet as the gateway list would show it: v1 and v2 units of every kind, with the
// texts the list's columns make of real records.
inline std::unique_ptr<GatewayRecord> SampleGateway(int n)
{
    static const std::array<const char*, 8> PLACES = {
        "Hovedindgang", "Port", "D\xF8r", "Lager", "Kantine", "Serverrum", "Personaleindgang", "Varemodtagelse",
    };
    // Picks one byte of n: byte(8) and byte(0) are its two low bytes, which end the MAC so each
    // index below 65536 gets its own.
    const auto byte = [n](int shift) { return static_cast<uint8_t>((n >> shift) & 0xFF); };
    std::unique_ptr<GatewayRecord> record;
    // Every third index is a v1 record with fixed firmware fields; all the others are v2.
    if (n % 3 == 0) {
        record = std::make_unique<GatewayRecord>();
        record->m_type = 2;
        record->m_swMajor = 1;
        record->m_swMinor = 7;
        record->m_revYear = 0x2003;
        record->m_revMonth = 0x01;
        record->m_revDay = 0x22;
    } else {
        auto v2 = std::make_unique<GatewayRecordV2>();
        v2->m_type = 3;
        // Variant 4 wins over 2: n = 8 gives 4 (8 % 7 == 1), n = 2 gives 2, and n = 4 gives 0.
        v2->m_variant = n % 7 == 1 ? 4 : n % 5 == 2 ? 2 : 0;
        v2->m_swMajor = 3;
        v2->m_swMinor = static_cast<uint8_t>(n % 4);
        v2->m_revYear = 0x2020;
        v2->m_revMonth = 0x06;
        v2->m_revDay = 0x12;
        record = std::move(v2);
    }
    // The description cycles through the eight place names and appends n, so it stays unique even
    // when a name repeats.
    record->m_description = std::string(PLACES[static_cast<size_t>(n) % PLACES.size()]) + " " + std::to_string(n);
    record->m_idNumber = static_cast<uint16_t>(4100 + n);
    record->m_mac = {0x00, 0x20, 0x4A, 0x5C, byte(8), byte(0)};
    // The shift binds tighter than the ORs, so n = 251 gives third byte 2 and last byte 3; the
    // offset of 2 keeps the last byte clear of the gateway's 1.
    record->m_ip = 0x0A000000u | static_cast<uint32_t>(n / 250 + 1) << 8 | static_cast<uint32_t>(n % 250 + 2);
    record->m_netmask = 0xFFFFFF00;
    record->m_gateway = 0x0A000001u | static_cast<uint32_t>(n / 250 + 1) << 8;
    record->m_port = 7272;
    // Whole days from n % 40 plus steps of 3721 seconds, so neighbouring gateways show different
    // uptimes.
    record->m_uptime = static_cast<uint32_t>(86400 * (n % 40) + 3721 * n);
    record->m_encryption = n % 4 == 1;
    return record;
}

// The headers and each row's cells come from the same column functions in the same order, so
// row[c] lines up with headers[c].
inline ReportContent SampleReport(int gateways)
{
    ReportContent content;
    content.pcName = QStringLiteral("INSTALLATOR-PC");
    content.ipAddress = QStringLiteral("10.0.1.200");
    content.netmask = QStringLiteral("255.255.255.0");
    content.gatewayAddress = QStringLiteral("10.0.1.1");
    for (int c = 0; c < GATEWAY_COLUMN_COUNT; ++c) {
        content.headers.append(GatewayColumnHeader(c));
    }
    for (int n = 0; n < gateways; ++n) {
        const std::unique_ptr<GatewayRecord> record = SampleGateway(n);
        QStringList cells;
        for (int c = 0; c < GATEWAY_COLUMN_COUNT; ++c) {
            cells.append(GatewayColumnText(*record, c));
        }
        content.rows.push_back(cells);
    }
    return content;
}

} // namespace quarnel::test
