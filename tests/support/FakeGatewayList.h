#pragma once

#include "discovery/core/GatewayListPort.h"

#include <QString>

namespace quarnel::test {

// A list without rows: the test says which key is selected and counts what the logic asked.
class FakeGatewayList final : public GatewayListPort
{
public:
    void ClearRows() override { ++clears; }
    void RebuildList() override { ++rebuilds; }
    std::optional<GatewayKey> SelectedKey() const override { return selectedKey; }
    void SetGroupTitle(const QString& text) override { title = text; }
    void SetReceiveNotice(const QString& text) override { notice = text; }
    void SetRowsCurrent(bool current) override { rowsCurrent = current; }

    std::optional<GatewayKey> selectedKey;
    QString title = QStringLiteral("Gateways");
    QString notice;
    bool rowsCurrent = true;
    int clears = 0;
    int rebuilds = 0;
};

} // namespace quarnel::test
