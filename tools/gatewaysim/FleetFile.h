#pragma once

#include "gatewaysim/SimGateway.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace quarnel {

// The fleet file: JSON, texts in UTF-8 (sent as Windows-1252), one object per gateway. Its
// fields are described in docs/gatewaysim.md. `nowMs` anchors the uptimes on the clock.
// Returns false with a message naming the gateway and field at fault.
bool ReadFleet(const QByteArray& json, int64_t nowMs, std::vector<SimGateway>& fleet, QString* error);

// The fleet as it is now, in the same format, for --state. v2 gateways are written with their
// password hash (they never knew the password); v1 gateways keep password and key as text
// because their protocol needs them so. Uptimes are those at `nowMs`.
QByteArray WriteFleet(const std::vector<SimGateway>& fleet, int64_t nowMs);

} // namespace quarnel
