#pragma once

#include <cstddef>
#include <cstdint>
#include <QJsonObject>
#include <QString>

namespace quarnel {

// A log record with its direction ("in", "out" or "event"); the server adds the time.
QJsonObject LogObject(const char* direction);
// The first bytes of an unreadable datagram, in hex: enough to recognise it, never a whole
// frame (a frame may carry a password).
QString HexHead(const uint8_t* data, size_t length);
QString V1CommandName(uint16_t command);
QString V2CommandName(uint16_t command);
// Wire text (Windows-1252) as it shows in the log.
QString LogText(const std::string& wire);

} // namespace quarnel
