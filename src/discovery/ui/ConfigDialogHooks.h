#pragma once

#include "device/MacAddress.h"

#include <cstdint>
#include <functional>
#include <QString>
#include <string>

class QWidget;

namespace quarnel {

class GatewayRecordV2;

// What the v1 parameter dialog starts from. Copies taken when it opens, so the dialog never
// depends on a record that a later search frees.
struct V1ParameterDialogInput
{
    std::string description; // Windows-1252 bytes, as the gateway sent them
    std::string ipText;
    std::string netmaskText;
    std::string gatewayText;
    std::string macText;
    uint16_t port = 0;
    QString pcNetmask; // exactly as the "Denne PC" fields show them at this moment
    QString pcGateway;
};

// What a v1 gateway says when asked, before its dialogs open, whether it wants a password.
enum class V1Access
{
    LogInFirst,    // 'K': the log-in dialog, then the parameter dialog
    Open,          // 'G': the parameter dialog
    WrongPassword, // 'A'
    NoAnswer,      // nothing, also after the resend
};

// The configuration dialogs live in a layer above the gateway list; the list's device actions
// reach them through these hooks, which the application fills in at start-up. An empty hook
// means the dialog is not available: the action that would open it does nothing, and no search
// follows.
struct ConfigDialogHooks
{
    // The v2 parameter dialog for a record the device table keeps owning while the dialog
    // runs modally. True when it closed with OK; the view then searches again.
    std::function<bool(QWidget* parent, GatewayRecordV2& record)> openV2;

    // Asks the v1 gateway with this MAC whether it wants a password. `answered` is called once,
    // from the event loop (never from inside the receive path), with its answer. Asking again
    // replaces a question still waiting.
    std::function<void(const MacAddress& mac, std::function<void(V1Access)> answered)> askV1Access;

    // The v1 log-in dialog for the gateway with this MAC text. True when the log-in succeeded,
    // after which the v1 parameter dialog follows.
    std::function<bool(QWidget* parent, const QString& macText)> openV1Login;

    // The v1 parameter dialog, run modally. Its result is not used: a search follows either way.
    std::function<bool(QWidget* parent, const V1ParameterDialogInput& input)> openV1Parameters;
};

} // namespace quarnel
