#pragma once

#include "device/AdapterInfo.h"
#include "device/GatewayRecord.h"
#include "device/GatewayRecordV2.h"
#include "discovery/ui/UrlOpener.h"
#include "support/FakeDatagramSource.h"
#include "support/FakeNetworkInformation.h"
#include "support/FixedClock.h"
#include "support/RecordingSender.h"

#include <cstdint>
#include <memory>
#include <QStringList>
#include <QUrl>
#include <string>
#include <vector>

namespace quarnel::test {

class RecordingUrlOpener final : public UrlOpener
{
public:
    void Open(const QUrl& url) override { opened.append(url.toString()); }
    QStringList opened;
};

// The moment the window tests run at: the list's title shows it.
inline QDateTime TestNow()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
}

// The PC the window tests run on: its name and domain show in the window.
inline void SetWorkshopPc(FakeNetworkInformation& information)
{
    information.computerName = "VAERKSTED-PC";
    information.dnsDomain = "lager.example";
    information.netBiosName = "VAERKSTED-PC";
    information.dnsServers = std::vector<std::string>{"192.0.2.53"};
}

inline NetworkAdapter TestAdapter()
{
    return {"veth0", {"192.0.2.1", "192.0.2.254", "255.255.255.0", "Testnet (veth0)"}};
}

// A gateway record; `n` makes the MAC (and so the key) unique: 00:20:4A:00:00:n.
inline std::unique_ptr<GatewayRecord> V1Record(uint8_t n, uint32_t ip = 0xC0000200, uint32_t uptime = 60)
{
    auto record = std::make_unique<GatewayRecord>();
    record->m_type = 2;
    record->m_description = "Port " + std::to_string(n);
    record->m_mac = {0x00, 0x20, 0x4A, 0x00, 0x00, n};
    record->m_ip = ip == 0xC0000200 ? ip + n : ip;
    record->m_netmask = 0xFFFFFF00;
    record->m_gateway = 0xC00002FE;
    record->m_port = 7272;
    record->m_uptime = uptime;
    record->m_swMajor = 1;
    record->m_revYear = 0x2003;
    record->m_revMonth = 1;
    record->m_revDay = 22;
    return record;
}

// variant 4 makes a PT44-IP unit.
inline std::unique_ptr<GatewayRecordV2> V2Record(uint8_t n, int variant = 0)
{
    auto record = std::make_unique<GatewayRecordV2>();
    record->m_type = 3;
    record->m_variant = variant;
    record->m_description = std::string("D\xF8r ") + std::to_string(n); // Windows-1252
    record->m_mac = {0x00, 0x20, 0x4A, 0x00, 0x01, n};
    record->m_ip = 0xC0000200 + n;
    record->m_netmask = 0xFFFFFF00;
    record->m_gateway = 0xC00002FE;
    record->m_port = 7272;
    record->m_uptime = 3600;
    return record;
}

inline QString MacText(const GatewayRecord& record)
{
    return QString::fromStdString(record.GetMacText());
}

} // namespace quarnel::test
