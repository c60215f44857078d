#pragma once

#include "config/core/V1DialogForms.h"

#include <cstdint>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Rules for typed fields that the v1 and v2 parameter dialogs share with the command-line tool
// and its plans, so that each front end gives the same verdict in the same words.
namespace quarnel {

// A typed text as the Windows-1252 bytes a gateway keeps. `exact` is false when a character has
// no Windows-1252 form; `wire` then holds '?' in its place and must not be sent.
struct TypedText
{
    std::string wire;
    bool exact = true;
};
TypedText ToTypedText(const QString& text);

// The address fields of the dialogs, each named in its message by its label.
enum class AddressField
{
    Ip,
    Netmask,
    Gateway,
    Dns1,
    Dns2, // may be empty: no second server
};

// The message for an address field whose text is not four numbers 0-255 (ParseIpv4Address);
// null when the text may be sent.
const char* AddressProblem(AddressField field, std::string_view text);

// A v1 gateway keeps a zero byte after its description, and takes no port below 1024.
inline constexpr size_t V1_DESCRIPTION_MAX = 31;
inline constexpr uint16_t V1_PORT_MIN = 1024;

// One failed check of the v1 parameter dialog: its message and the field to put right.
struct V1FieldProblem
{
    const char* text;
    ChangeQNParamsForm::Field field;
};

// Every failed check of the v1 parameter dialog's fields, in the order of the fields; empty when
// they may be sent. The dialog shows the first, the command-line tool lists them all.
std::vector<V1FieldProblem> V1ParameterProblems(const V1ParameterFields& fields);

// The port of the v1 dialog: a whole decimal number from 1024 to 65535, blanks around it allowed.
std::optional<uint16_t> ParseV1PortText(const std::string& text);

} // namespace quarnel
