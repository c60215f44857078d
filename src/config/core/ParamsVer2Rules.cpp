/*
 * Implements the v2 save checks. SaveProblems first runs three checks whose problems are all
 * reported together (combined host name and domain length, a fixed address with automatic DNS, the
 * domain's first character). Only when none of these fails do the rest run one at a time, and the
 * first failure is the only problem returned: domain then host name characters, host name length,
 * port, the description and registration texts, and last the address groups set to fixed.
 */
#include "config/core/ParamsVer2Rules.h"

#include "device/Ipv4Address.h"

#include <cstdio>

namespace quarnel {
namespace {

constexpr GatewayKind V2 = GatewayKind::V2;

// Letters, digits, '-' and '.' only; bytes above 127 are refused like any other.
bool HasOnlyNameCharacters(const std::string& text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Explicit ASCII ranges keep the locale out of it; an empty text passes, since the loop
        // never runs.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The description and the registration address reach the gateway as typed, or not at all.
std::optional<FieldProblem> TextProblem(const ParamsVer2Fields& fields)
{
    if (!fields.descriptionExact) {
        return FieldProblem{ProblemCode::Unstorable, InputField::Description, V2};
    }
    // size() counts bytes, and Windows-1252 has one byte per character, so this is a character
    // count; exactness is checked first, so an unstorable text is reported before its length.
    if (fields.description.size() > V2_DESCRIPTION_MAX) {
        return FieldProblem{ProblemCode::TooLong, InputField::Description, V2, 0, V2_DESCRIPTION_MAX};
    }
    if (!fields.regAddressExact) {
        return FieldProblem{ProblemCode::Unstorable, InputField::RegAddress, V2};
    }
    if (fields.regAddress.size() > V2_REG_TEXT_MAX) {
        return FieldProblem{ProblemCode::TooLong, InputField::RegAddress, V2, 0, V2_REG_TEXT_MAX};
    }
    // Digits and dots alone are meant as an address; read as a host name they would register
    // the gateway under a number.
    const bool looksLikeAddress =
        !fields.regAddress.empty() && fields.regAddress.find_first_not_of("0123456789.") == std::string::npos;
    if (looksLikeAddress && !ParseIpv4Address(fields.regAddress)) {
        return FieldProblem{ProblemCode::LooksLikeAddress, InputField::RegAddress, V2};
    }
    return std::nullopt;
}

// Only the groups whose radio says "fixed" are sent; the fields of the others are empty.
std::optional<FieldProblem> AddressesProblem(const ParamsVer2Fields& fields)
{
    std::vector<std::pair<InputField, const std::string*>> sent;
    // Only a mode of exactly 1 counts as fixed. The fields are checked in the order ip, netmask,
    // gateway, dns1, dns2, and the first problem found is the one returned.
    if (fields.addressMode == 1) {
        sent.insert(sent.end(), {{InputField::Ip, &fields.ip},
                                 {InputField::Netmask, &fields.netmask},
                                 {InputField::Gateway, &fields.gateway}});
    }
    if (fields.dnsMode == 1) {
        sent.insert(sent.end(), {{InputField::Dns1, &fields.dns1}, {InputField::Dns2, &fields.dns2}});
    }
    for (const auto& [field, text] : sent) {
        if (std::optional<FieldProblem> problem = AddressProblem(field, *text, V2)) {
            return problem;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<FieldProblem> SaveProblems(const ParamsVer2Fields& fields)
{
    std::vector<FieldProblem> problems;
    // The limit is on the two lengths together, e.g. a 20-byte host name with a 30-byte domain
    // counts as 50.
    if (fields.hostname.size() + fields.domain.size() > HOST_AND_DOMAIN_MAX) {
        problems.push_back({ProblemCode::TooLong, InputField::HostnameAndDomain, V2, 0, HOST_AND_DOMAIN_MAX});
    }
    if (fields.addressMode == 1 && fields.dnsMode == 0) {
        problems.push_back({ProblemCode::FixedNeedsFixedDns, InputField::AddressAndDns, V2});
    }
    if (!fields.domain.empty() && (fields.domain[0] == '-' || fields.domain[0] == '.')) {
        problems.push_back({ProblemCode::BadStart, InputField::Domain, V2});
    }
    // Any of the first three problems stops here, so they are shown together and the later checks
    // wait until they are resolved.
    if (!problems.empty()) {
        return problems;
    }
    if (!HasOnlyNameCharacters(fields.domain)) {
        return {{ProblemCode::BadCharacters, InputField::Domain, V2}};
    }
    if (!HasOnlyNameCharacters(fields.hostname)) {
        return {{ProblemCode::BadCharacters, InputField::Hostname, V2}};
    }
    // The cast turns the limit into size_t to compare it with the unsigned size.
    if (fields.hostname.size() > static_cast<size_t>(HOSTNAME_MAX_LENGTH)) {
        return {{ProblemCode::TooLong, InputField::Hostname, V2, 0, HOSTNAME_MAX_LENGTH}};
    }
    // V2_PORT_MIN is the lowest port accepted, and the problem carries the range V2_PORT_MIN to
    // PORT_MAX for its message.
    if (!ParsePort(fields.port, V2_PORT_MIN)) {
        return {{ProblemCode::PortOutOfRange, InputField::Port, V2, V2_PORT_MIN, PORT_MAX}};
    }
    if (std::optional<FieldProblem> problem = TextProblem(fields)) {
        return {*problem};
    }
    if (std::optional<FieldProblem> problem = AddressesProblem(fields)) {
        return {*problem};
    }
    return {};
}

std::string DefaultHostnameSuffix(const uint8_t mac[6])
{
    char text[7];
    // Seven bytes: six uppercase hex digits and the terminator; MAC bytes 0A, 1B, 2C at positions
    // 3 to 5 give "0A1B2C".
    std::snprintf(text, sizeof text, "%02X%02X%02X", mac[3], mac[4], mac[5]);
    return text;
}

} // namespace quarnel
