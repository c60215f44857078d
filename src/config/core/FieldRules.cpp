/*
 * Turns what a user typed into what a gateway keeps: texts become Windows-1252 bytes, ports and
 * addresses are parsed, and each failed rule becomes a FieldProblem value rather than words.
 * V1ParameterProblems gathers the description, address and port checks in field order.
 * CheckNewPassword trims, compares and size-checks a new password, wiping every copy it does not
 * return.
 */
#include "config/core/FieldRules.h"

#include "config/core/V1Secrets.h"
#include "device/Cp1252.h"
#include "device/Ipv4Address.h"
#include "protocol/CharClass.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

TypedText ToTypedText(const QString& text)
{
    const std::string utf8 = text.toStdString();
    // The exact conversion is tried first; the lossy one fills `wire` only when a character has no
    // Windows-1252 form, and the result is flagged as not exact.
    if (std::optional<std::string> exact = Utf8ToCp1252Exact(utf8)) {
        return {std::move(*exact), true};
    }
    return {Utf8ToCp1252(utf8), false};
}

std::string TrimTrailingSpace(std::string text)
{
    while (!text.empty() && IsSpace(text.back())) {
        text.pop_back();
    }
    return text;
}

std::optional<uint16_t> ParsePort(std::string_view text, uint16_t minimum)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Checked after each digit, so a long run of digits fails before the sum can overflow:
        // "70000" fails at its fifth digit. Leading zeros pass, so "01024" is 1024.
        if (value > PORT_MAX) {
            return std::nullopt;
        }
    }
    // "80" fails for V1_PORT_MIN (1024) but passes for v2's minimum of 1.
    if (value < minimum) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<FieldProblem> AddressProblem(InputField field, std::string_view text, GatewayKind kind)
{
    // Only an empty Dns2 is excused; any other empty field, Dns1 included, must parse.
    if ((field == InputField::Dns2 && text.empty()) || ParseIpv4Address(text)) {
        return std::nullopt;
    }
    return FieldProblem{ProblemCode::NotAnAddress, field, kind};
}

AddressTexts AddressLikePc(const std::string& typedIp, const std::string& pcNetmask,
                           const std::string& pcGateway)
{
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    const uint32_t entered = ParseIpv4Address(typedIp).value_or(NONE);
    const uint32_t mask = ParseIpv4Address(pcNetmask).value_or(NONE);
    const uint32_t gw = ParseIpv4Address(pcGateway.empty() ? typedIp : pcGateway).value_or(NONE);
    return {Ipv4Text((gw & mask) | (entered & ~mask)), pcNetmask, pcGateway};
}

std::vector<FieldProblem> V1ParameterProblems(const V1ParameterFields& fields)
{
    constexpr GatewayKind V1 = GatewayKind::V1;
    std::vector<FieldProblem> problems;
    if (!fields.descriptionExact) {
        problems.push_back({ProblemCode::Unstorable, InputField::Description, V1});
    } else if (fields.description.size() > V1_DESCRIPTION_MAX) {
        problems.push_back({ProblemCode::TooLong, InputField::Description, V1, 0, V1_DESCRIPTION_MAX});
    }
    // Ip, netmask, gateway in this order, so the problems follow the dialog's fields.
    const std::pair<InputField, const std::string*> addresses[] = {{InputField::Ip, &fields.ip},
                                                                   {InputField::Netmask, &fields.netmask},
                                                                   {InputField::Gateway, &fields.gateway}};
    for (const auto& [field, text] : addresses) {
        if (const std::optional<FieldProblem> problem = AddressProblem(field, *text, V1)) {
            problems.push_back(*problem);
        }
    }
    if (!ParsePort(fields.port, V1_PORT_MIN)) {
        problems.push_back({ProblemCode::PortOutOfRange, InputField::Port, V1, V1_PORT_MIN, PORT_MAX});
    }
    return problems;
}

ChangeQNParamsForm::Field V1FormField(InputField field)
{
    using Field = ChangeQNParamsForm::Field;
    switch (field) {
    case InputField::Ip:
        return Field::Ip;
    case InputField::Netmask:
        return Field::Netmask;
    case InputField::Gateway:
        return Field::Gateway;
    case InputField::Port:
        return Field::Port;
    default:
        break;
    }
    // Every other field, those the v1 form lacks included, falls back to the description control.
    return Field::Description;
}

std::optional<FieldProblem> SecretProblem(const std::optional<std::string>& typed, InputField field,
                                          GatewayKind kind, size_t maximum)
{
    if (!typed) {
        return FieldProblem{ProblemCode::Unstorable, field, kind};
    }
    // A maximum of 0 means no limit.
    if (maximum != 0 && typed->size() > maximum) {
        return FieldProblem{ProblemCode::TooLong, field, kind, 0, static_cast<uint32_t>(maximum)};
    }
    return std::nullopt;
}

NewPasswordCheck CheckNewPassword(std::optional<std::string> typed, std::optional<std::string> confirmation,
                                  GatewayKind kind)
{
    const auto wipe = [](std::optional<std::string>& text) {
        if (text) {
            SecretWipe(*text);
        }
    };
    NewPasswordCheck check;
    // What cannot be stored is said first: retyping it the same twice would not help.
    if (!typed) {
        wipe(confirmation);
        check.problem = SecretProblem(typed, InputField::Password, kind);
        return check;
    }
    *typed = TrimTrailingSpace(std::move(*typed));
    if (confirmation) {
        *confirmation = TrimTrailingSpace(std::move(*confirmation));
    }
    // A confirmation that cannot be stored cannot equal a password that can.
    const bool same = confirmation && *confirmation == *typed;
    wipe(confirmation);
    if (!same) {
        wipe(typed);
        check.problem = FieldProblem{ProblemCode::Differ, InputField::NewPasswords, kind};
        return check;
    }
    // The length is checked only once the two agree: a v1 password of 32 bytes gets TooLong with
    // `high` 31, while v2 has no limit.
    check.problem =
        SecretProblem(typed, InputField::Password, kind, kind == GatewayKind::V1 ? V1_PASSWORD_MAX : 0);
    if (check.problem) {
        wipe(typed);
        return check;
    }
    // The one copy not wiped here; the caller holds it.
    check.password = std::move(*typed);
    return check;
}

} // namespace quarnel
