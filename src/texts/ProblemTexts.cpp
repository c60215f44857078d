/*
 * Turns a FieldProblem into its Danish message. ProblemText picks the wording by the problem's
 * code and, for address, storage and length problems, by its field and gateway kind, taking every
 * number from the problem's low and high limits. NamedProblemText puts a field name and MAC
 * address in front for callers outside a dialog. PlanCellProblemText words problems of a plan's
 * cells with the column and cell text and falls back to ProblemText for the other codes.
 */
#include "texts/ProblemTexts.h"

namespace quarnel {
namespace {

std::string Number(uint32_t value)
{
    return std::to_string(value);
}

// The address fields by their labels, each with an example of its own.
std::string AddressText(InputField field)
{
    // Any field not listed, the IP address among them, gets the IP address text.
    switch (field) {
    case InputField::Netmask:
        return "[Netmaske] skal være fire tal fra 0 til 255 adskilt af punktum, fx 255.255.255.0.";
    case InputField::Gateway:
        return "[Gateway adresse] skal være fire tal fra 0 til 255 adskilt af punktum, fx 192.168.1.1.";
    case InputField::Dns1:
        return "[Primær DNS server] skal være fire tal fra 0 til 255 adskilt af punktum, fx 192.168.1.1.";
    case InputField::Dns2:
        return "[Sekundær DNS server] skal være tom eller fire tal fra 0 til 255 adskilt af punktum, "
               "fx 192.168.1.2.";
    default:
        break;
    }
    return "[IP-adresse] skal være fire tal fra 0 til 255 adskilt af punktum, fx 192.168.1.10.";
}

std::string UnstorableText(InputField field)
{
    // Any field other than the three named ones is spoken of as the password.
    const char* subject = field == InputField::Description  ? "Beskrivelsen"
                          : field == InputField::RegAddress ? "Registreringsadressen"
                          : field == InputField::Key        ? "Krypteringsnøglen"
                                                            : "Adgangskoden";
    return std::string(subject) + " indeholder tegn, som gatewayen ikke kan gemme.";
}

std::string TooLongText(const FieldProblem& p)
{
    // The limit is the problem's high value; only the description's wording depends on the gateway
    // kind.
    const std::string n = Number(p.high);
    switch (p.field) {
    case InputField::Description:
        return p.kind == GatewayKind::V1 ? "Beskrivelsen kan højst være på " + n + " tegn i en RQ58 v1."
                                         : "Beskrivelsen kan højst være på " + n + " tegn.";
    case InputField::RegAddress:
        return "Registreringsadressen kan højst være på " + n + " tegn.";
    case InputField::Hostname:
        return "Hostnavn må højst være på " + n + " tegn";
    case InputField::HostnameAndDomain:
        return "Længde af Hostnavn og Domæne må ikke overstige " + n + " karakterer";
    case InputField::Key:
        // A key longer than a gateway holds is told as one it cannot keep.
        return UnstorableText(InputField::Key);
    default:
        break;
    }
    // The fallback for every other field speaks of a password.
    return "En adgangskode kan højst være på " + n + " tegn.";
}

// A small count as the plan's messages say it: in a word.
std::string CountWord(uint32_t count)
{
    // Only one to three have words; 4 comes out as "4".
    switch (count) {
    case 1:
        return "en";
    case 2:
        return "to";
    case 3:
        return "tre";
    default:
        break;
    }
    return Number(count);
}

} // namespace

std::string ProblemText(const FieldProblem& p)
{
    switch (p.code) {
    case ProblemCode::NotAnAddress:
        return AddressText(p.field);
    case ProblemCode::LooksLikeAddress:
        return "[Registreringsadresse] ligner en IP-adresse, men skal så være fire tal fra 0 til 255 adskilt "
               "af punktum.";
    case ProblemCode::Unstorable:
        return UnstorableText(p.field);
    case ProblemCode::TooLong:
        return TooLongText(p);
    case ProblemCode::PortOutOfRange:
        return p.kind == GatewayKind::V1
                   ? "Angiv et heltal mellem " + Number(p.low) + " og " + Number(p.high) + "."
                   : "Portnummer skal være et tal fra " + Number(p.low) + " til " + Number(p.high);
    case ProblemCode::FixedNeedsFixedDns:
        return "Fast IP kræver fast DNS og automatisk DNS kræver automatisk IP";
    case ProblemCode::BadStart:
        return "Domænenavn må ikke start med \"-\" eller \".\"";
    case ProblemCode::BadCharacters:
        return std::string(p.field == InputField::Domain ? "Domænenavn" : "Hostnavn") +
               " må kun indeholde 'a'-'Z', '0'-'9', '.' og '-'";
    case ProblemCode::Differ:
        return "[Ny adgangskode] og [Bekræft ny adgangskode] er ikke ens";
    case ProblemCode::NotAChoice:
    case ProblemCode::TooMany:
    // PlanCellProblemText handles all three of these codes itself, so the call does not come back
    // here; with no cell given, the cell shows as ''.
    case ProblemCode::DhcpWithAddress:
        // Only a plan's cells hold these; the field is named as its column is.
        return PlanCellProblemText(p, p.field == InputField::Dhcp ? "DHCP" : "DNS");
    case ProblemCode::OnlyOnV2:
        break;
    }
    // OnlyOnV2 ends here with a text that names no field; NamedProblemText puts the name in front
    // of it.
    return "findes kun på v2-gateways";
}

std::string NamedProblemText(const FieldProblem& problem, std::string_view name, std::string_view mac)
{
    // Example: name "N" and MAC "M" give "N findes kun på v2-gateways; M er en v1-gateway", with a
    // space, not a colon, after the name.
    if (problem.code == ProblemCode::OnlyOnV2) {
        return std::string(name) + ' ' + ProblemText(problem) + "; " + std::string(mac) + " er en v1-gateway";
    }
    if (name.empty()) {
        return ProblemText(problem);
    }
    return std::string(name) + ": " + ProblemText(problem);
}

std::string PlanCellProblemText(const FieldProblem& problem, std::string_view column, std::string_view cell)
{
    const std::string name(column);
    std::string quoted;
    quoted.reserve(cell.size() + 2);
    // The cell is shown between single quotes, so an empty cell shows as ''; TooMany instead
    // prints the cell bare.
    quoted.append(1, '\'').append(cell).append(1, '\'');
    switch (problem.code) {
    case ProblemCode::OnlyOnV2:
        // A plan asks for DHCP by a value, the other v2 fields by having a column at all.
        if (problem.field == InputField::Dhcp) {
            return "en v1-gateway kan ikke hente sin adresse med DHCP";
        }
        return "kolonnen " + name + " gælder kun v2-gateways";
    case ProblemCode::NotAnAddress:
        return name + ' ' + quoted + " er ikke en IPv4-adresse";
    case ProblemCode::NotAChoice:
        if (problem.field == InputField::Dhcp) {
            return name + " skal være ja eller nej, ikke " + quoted;
        }
        // The number of addresses allowed is the problem's high value, in words up to three.
        return name + " skal være auto eller en eller " + CountWord(problem.high) + " IPv4-adresser, ikke " +
               quoted;
    case ProblemCode::TooMany:
        return name + " har plads til " + CountWord(problem.high) + " servere, ikke " + std::string(cell);
    case ProblemCode::DhcpWithAddress:
        return name + " ja passer ikke med en ny IP adresse, Netmaske eller Gateway";
    default:
        break;
    }
    // Codes without a cell wording fall back to the dialog's text, which does not name the column.
    return ProblemText(problem);
}

} // namespace quarnel
