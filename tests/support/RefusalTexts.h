/*
 * Danish refusal messages the tests expect word for word, grouped by field: addresses,
 * registration address, description, host and domain names, ports, then passwords and keys.
 * Several pairs differ by protocol version, and the limits they state are the ones the tests hold
 * the checks to.
 */
#pragma once

// The words a user reads when typed input is refused, written out as they must read: the tests
// compare what the program says with these, not with the program's own table.
namespace quarnel::refused {

inline constexpr const char* kIpAddress = "[IP-adresse] skal være fire tal fra 0 til 255 adskilt af punktum, "
                                          "fx 192.168.1.10.";
inline constexpr const char* kNetmask = "[Netmaske] skal være fire tal fra 0 til 255 adskilt af punktum, "
                                        "fx 255.255.255.0.";
inline constexpr const char* kGateway = "[Gateway adresse] skal være fire tal fra 0 til 255 adskilt af "
                                        "punktum, fx 192.168.1.1.";
inline constexpr const char* kDns1 =
    "[Primær DNS server] skal være fire tal fra 0 til 255 adskilt af punktum, "
    "fx 192.168.1.1.";
// Unlike the primary DNS text, this one allows an empty field.
inline constexpr const char* kDns2 =
    "[Sekundær DNS server] skal være tom eller fire tal fra 0 til 255 adskilt "
    "af punktum, fx 192.168.1.2.";
// Applies only when the registration address looks like an IP address; otherwise the length and
// character texts below apply.
inline constexpr const char* kRegAddress = "[Registreringsadresse] ligner en IP-adresse, men skal så være "
                                           "fire tal fra 0 til 255 adskilt af punktum.";
inline constexpr const char* kRegAddressTooLong = "Registreringsadressen kan højst være på 254 tegn.";
inline constexpr const char* kRegAddressCharacters =
    "Registreringsadressen indeholder tegn, som gatewayen ikke kan gemme.";
inline constexpr const char* kDescriptionCharacters =
    "Beskrivelsen indeholder tegn, som gatewayen ikke kan gemme.";
// The v2 description allows 32 characters, one more than the RQ58 v1 limit of 31 in the next text.
inline constexpr const char* kV2DescriptionTooLong = "Beskrivelsen kan højst være på 32 tegn.";
inline constexpr const char* kV1DescriptionTooLong = "Beskrivelsen kan højst være på 31 tegn i en RQ58 v1.";

// The 253-character limit covers the host name and the domain together; a host name alone is also
// held to 63.
inline constexpr const char* kTooLong = "Længde af Hostnavn og Domæne må ikke overstige 253 karakterer";
// The rule runs both ways: fixed IP needs fixed DNS, and automatic DNS needs automatic IP.
inline constexpr const char* kFixedNeedsFixedDns =
    "Fast IP kræver fast DNS og automatisk DNS kræver automatisk IP";
inline constexpr const char* kDomainStart = "Domænenavn må ikke start med \"-\" eller \".\"";
inline constexpr const char* kDomainChars = "Domænenavn må kun indeholde 'a'-'Z', '0'-'9', '.' og '-'";
inline constexpr const char* kHostnameChars = "Hostnavn må kun indeholde 'a'-'Z', '0'-'9', '.' og '-'";
inline constexpr const char* kHostnameTooLong = "Hostnavn må højst være på 63 tegn";
// v2 ports run from 1 to 65535, while the v1 text below asks for 1024 to 65535.
inline constexpr const char* kV2PortRange = "Portnummer skal være et tal fra 1 til 65535";
inline constexpr const char* kV1PortRange = "Angiv et heltal mellem 1024 og 65535.";

// Shown when the new password and its confirmation differ, before length or characters count.
inline constexpr const char* kPasswordMismatch = "[Ny adgangskode] og [Bekræft ny adgangskode] er ikke ens";
inline constexpr const char* kPasswordTooLong = "En adgangskode kan højst være på 31 tegn.";
inline constexpr const char* kPasswordCharacters =
    "Adgangskoden indeholder tegn, som gatewayen ikke kan gemme.";
inline constexpr const char* kKeyCharacters =
    "Krypteringsnøglen indeholder tegn, som gatewayen ikke kan gemme.";

} // namespace quarnel::refused
