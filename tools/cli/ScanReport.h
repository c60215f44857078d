#pragma once

#include "CliOptions.h"
#include "discovery/core/CQuarnelView.h"

#include <optional>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace quarnel {

class ComServerVer1;

// The gateways with the list's twelve column texts, one per line (table, csv) or as a JSON array
// in which each gateway also carries every field of its record.
QString FormatGateways(const std::vector<const ComServerVer1*>& records, OutputFormat format);

// The usable adapters with their number, name, address, netmask, gateway and description.
QString FormatAdapters(const AdapterTable& adapters, OutputFormat format);

// Every field of a record, texts converted to UTF-8, addresses dotted.
QJsonObject RecordFields(const ComServerVer1& record);

// The adapter whose name or IPv4 address is `nameOrAddress`.
std::optional<int> FindAdapter(const AdapterTable& adapters, const QString& nameOrAddress);

} // namespace quarnel
