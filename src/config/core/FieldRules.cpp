#include "config/core/FieldRules.h"

#include "config/core/FieldTexts.h"
#include "config/core/V1Secrets.h"
#include "config/core/V1Texts.h"
#include "device/Cp1252.h"
#include "device/Ipv4Address.h"

#include <charconv>

namespace quarnel {

TypedText ToTypedText(const QString& text)
{
    const std::string utf8 = text.toStdString();
    if (std::optional<std::string> exact = Utf8ToCp1252Exact(utf8)) {
        return {std::move(*exact), true};
    }
    return {Utf8ToCp1252(utf8), false};
}

const char* AddressProblem(AddressField field, std::string_view text)
{
    if (field == AddressField::Dns2 && text.empty()) {
        return nullptr;
    }
    if (ParseIpv4Address(text)) {
        return nullptr;
    }
    switch (field) {
    case AddressField::Ip:
        return fieldtexts::kIpAddress;
    case AddressField::Netmask:
        return fieldtexts::kNetmask;
    case AddressField::Gateway:
        return fieldtexts::kGateway;
    case AddressField::Dns1:
        return fieldtexts::kDns1;
    case AddressField::Dns2:
        return fieldtexts::kDns2;
    }
    return fieldtexts::kIpAddress;
}

std::vector<V1FieldProblem> V1ParameterProblems(const V1ParameterFields& fields)
{
    using Field = ChangeQNParamsForm::Field;
    std::vector<V1FieldProblem> problems;
    if (!fields.descriptionExact) {
        problems.push_back({fieldtexts::kDescriptionCharacters, Field::Description});
    } else if (fields.description.size() > V1_DESCRIPTION_MAX) {
        problems.push_back({v1texts::kDescriptionTooLong, Field::Description});
    }
    struct TypedAddress
    {
        const std::string& text;
        AddressField rule;
        Field field;
    };
    const TypedAddress addresses[] = {{fields.ip, AddressField::Ip, Field::Ip},
                                      {fields.netmask, AddressField::Netmask, Field::Netmask},
                                      {fields.gateway, AddressField::Gateway, Field::Gateway}};
    for (const TypedAddress& address : addresses) {
        if (const char* problem = AddressProblem(address.rule, address.text)) {
            problems.push_back({problem, address.field});
        }
    }
    if (!ParseV1PortText(fields.port)) {
        problems.push_back({v1texts::kPortRange, Field::Port});
    }
    return problems;
}

std::optional<uint16_t> ParseV1PortText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(" \t");
    uint32_t value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < V1_PORT_MIN || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

} // namespace quarnel
