#pragma once

#include "config/core/FieldLimits.h"
#include "config/core/FieldProblem.h"
#include "config/core/V1DialogForms.h"

#include <cstdint>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Rules for typed fields that the v1 and v2 parameter dialogs share with the command-line tool
// and its plans, so that each front end gives the same verdict. They find problems as values;
// texts/ProblemTexts.h words them.
namespace quarnel {

// A typed text as the Windows-1252 bytes a gateway keeps. `exact` is false when a character has
// no Windows-1252 form; `wire` then holds '?' in its place and must not be sent.
struct TypedText
{
    std::string wire;
    bool exact = true;
};
TypedText ToTypedText(const QString& text);

// Removes trailing white space (space, tab, CR, LF, VT, FF) as the C library's isspace sees it.
// The one trim of typed texts: a gateway drops the same.
std::string TrimTrailingSpace(std::string text);

// A port: decimal digits with white space around them allowed, from `minimum` to PORT_MAX;
// none otherwise. v1 and v2 differ only in their minimum.
std::optional<uint16_t> ParsePort(std::string_view text, uint16_t minimum);

// The problem of an address field (Ip, Netmask, Gateway, Dns1, Dns2) whose text is not four
// numbers 0-255 (ParseIpv4Address); none when it may be sent. An empty Dns2 means no server.
std::optional<FieldProblem> AddressProblem(InputField field, std::string_view text, GatewayKind kind);

struct AddressTexts
{
    std::string ip;
    std::string netmask;
    std::string gateway;
};

// "Som denne PC" for the address group: the network part from the PC's gateway, the host part
// from what the user typed; the netmask and gateway texts are the PC's own (an empty one is
// refused by OK, not sent). A text that is no address counts as 255.255.255.255 here, as
// inet_addr answered for it. Without a PC gateway the typed address keeps its network part.
AddressTexts AddressLikePc(const std::string& typedIp, const std::string& pcNetmask,
                           const std::string& pcGateway);

// What a v1 gateway has of the fields a change may set: no host name, domain, registration
// address or DNS setting, and no DHCP (its address is always fixed).
constexpr bool V1GatewayHas(InputField field)
{
    switch (field) {
    case InputField::Hostname:
    case InputField::Domain:
    case InputField::RegAddress:
    case InputField::Dhcp:
    case InputField::AutoDns:
    case InputField::Dns1:
    case InputField::Dns2:
        return false;
    default:
        return true;
    }
}

// Every failed check of the v1 parameter dialog's fields, in the order of the fields; empty when
// they may be sent. The dialog shows the first, the command-line tool lists them all.
std::vector<FieldProblem> V1ParameterProblems(const V1ParameterFields& fields);
// The v1 dialog's control for a field of its problems.
ChangeQNParamsForm::Field V1FormField(InputField field);

// Whether a secret typed for a gateway - a password, an access code, a key - can be sent or hashed
// as typed: `typed` holds its Windows-1252 bytes, or none when a character has no such form (a
// '?' in its place would give the gateway a secret nobody typed, hidden by the masked field), and
// it may be `maximum` bytes long (0: any length).
std::optional<FieldProblem> SecretProblem(const std::optional<std::string>& typed, InputField field,
                                          GatewayKind kind, size_t maximum = 0);

// A new password typed twice. Trailing white space does not count, so a stray blank cannot lock
// the installer out. The typed texts are wiped.
struct NewPasswordCheck
{
    std::optional<FieldProblem> problem;
    std::string password; // the new password when there is no problem
};
NewPasswordCheck CheckNewPassword(std::optional<std::string> typed, std::optional<std::string> confirmation,
                                  GatewayKind kind);

} // namespace quarnel
