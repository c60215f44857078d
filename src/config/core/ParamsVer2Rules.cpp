#include "config/core/ParamsVer2Rules.h"

#include "config/core/FieldRules.h"
#include "config/core/FieldTexts.h"
#include "config/core/ParamsVer2Texts.h"
#include "device/Ipv4Address.h"
#include "device/ParameterElements.h"
#include "protocol/CharClass.h"

#include <cstdio>

namespace quarnel {
namespace {

// Letters, digits, '-' and '.' only; bytes above 127 are refused like any other.
bool HasOnlyNameCharacters(const std::string& text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The description and the registration address reach the gateway as typed, or not at all.
const char* TextProblem(const ParamsVer2Fields& fields)
{
    if (!fields.descriptionExact) {
        return fieldtexts::kDescriptionCharacters;
    }
    if (fields.description.size() > V2_DESCRIPTION_MAX) {
        return fieldtexts::kV2DescriptionTooLong;
    }
    if (!fields.regAddressExact) {
        return fieldtexts::kRegAddressCharacters;
    }
    if (fields.regAddress.size() > V2_REG_TEXT_MAX) {
        return fieldtexts::kRegAddressTooLong;
    }
    // Digits and dots alone are meant as an address; read as a host name they would register
    // the gateway under a number.
    const bool looksLikeAddress =
        !fields.regAddress.empty() && fields.regAddress.find_first_not_of("0123456789.") == std::string::npos;
    if (looksLikeAddress && !ParseIpv4Address(fields.regAddress)) {
        return fieldtexts::kRegAddress;
    }
    return nullptr;
}

// Only the groups whose radio says "fixed" are sent; the fields of the others are empty.
const char* AddressesProblem(const ParamsVer2Fields& fields)
{
    std::vector<std::pair<AddressField, const std::string*>> sent;
    if (fields.addressMode == 1) {
        sent.insert(sent.end(), {{AddressField::Ip, &fields.ip},
                                 {AddressField::Netmask, &fields.netmask},
                                 {AddressField::Gateway, &fields.gateway}});
    }
    if (fields.dnsMode == 1) {
        sent.insert(sent.end(), {{AddressField::Dns1, &fields.dns1}, {AddressField::Dns2, &fields.dns2}});
    }
    for (const auto& [field, text] : sent) {
        if (const char* problem = AddressProblem(field, *text)) {
            return problem;
        }
    }
    return nullptr;
}

} // namespace

std::string TrimTrailingSpace(std::string text)
{
    while (!text.empty() && IsSpace(text.back())) {
        text.pop_back();
    }
    return text;
}

std::vector<const char*> SaveProblems(const ParamsVer2Fields& fields)
{
    std::vector<const char*> problems;
    if (fields.hostname.size() + fields.domain.size() > 253) {
        problems.push_back(texts::kTooLong);
    }
    if (fields.addressMode == 1 && fields.dnsMode == 0) {
        problems.push_back(texts::kFixedNeedsFixedDns);
    }
    if (!fields.domain.empty() && (fields.domain[0] == '-' || fields.domain[0] == '.')) {
        problems.push_back(texts::kDomainStart);
    }
    if (!problems.empty()) {
        return problems;
    }
    if (!HasOnlyNameCharacters(fields.domain)) {
        return {texts::kDomainChars};
    }
    if (!HasOnlyNameCharacters(fields.hostname)) {
        return {texts::kHostnameChars};
    }
    if (fields.hostname.size() > static_cast<size_t>(HOSTNAME_MAX_LENGTH)) {
        return {texts::kHostnameTooLong};
    }
    if (!ParsePortText(fields.port)) {
        return {texts::kPortRange};
    }
    if (const char* problem = TextProblem(fields)) {
        return {problem};
    }
    if (const char* problem = AddressesProblem(fields)) {
        return {problem};
    }
    return {};
}

std::optional<uint16_t> ParsePortText(const std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) {
        ++begin;
    }
    const std::string digits = TrimTrailingSpace(text.substr(begin));
    if (digits.empty() || digits.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

AddressTexts AddressLikePc(const std::string& typedIp, const std::string& pcNetmask,
                           const std::string& pcGateway)
{
    // A text that is no address counts as 255.255.255.255, as inet_addr answered for it.
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    const uint32_t entered = ParseIpv4Address(typedIp).value_or(NONE);
    const uint32_t mask = ParseIpv4Address(pcNetmask).value_or(NONE);
    const uint32_t gw = ParseIpv4Address(pcGateway.empty() ? typedIp : pcGateway).value_or(NONE);
    return {Ipv4Text((gw & mask) | (entered & ~mask)), pcNetmask, pcGateway};
}

std::string DefaultHostnameSuffix(const uint8_t mac[6])
{
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", mac[3], mac[4], mac[5]);
    return text;
}

} // namespace quarnel
