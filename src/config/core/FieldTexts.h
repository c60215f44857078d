#pragma once

// The program's own messages for typed fields that both parameter dialogs and the command-line
// tool refuse. A field is named by its dialog label in brackets, as the dialogs' own texts do.
namespace quarnel::fieldtexts {

inline constexpr const char* kIpAddress = "[IP-adresse] skal være fire tal fra 0 til 255 adskilt af punktum, "
                                          "fx 192.168.1.10.";
inline constexpr const char* kNetmask = "[Netmaske] skal være fire tal fra 0 til 255 adskilt af punktum, "
                                        "fx 255.255.255.0.";
inline constexpr const char* kGateway = "[Gateway adresse] skal være fire tal fra 0 til 255 adskilt af "
                                        "punktum, fx 192.168.1.1.";
inline constexpr const char* kDns1 =
    "[Primær DNS server] skal være fire tal fra 0 til 255 adskilt af punktum, "
    "fx 192.168.1.1.";
inline constexpr const char* kDns2 =
    "[Sekundær DNS server] skal være tom eller fire tal fra 0 til 255 adskilt "
    "af punktum, fx 192.168.1.2.";
inline constexpr const char* kRegAddress = "[Registreringsadresse] ligner en IP-adresse, men skal så være "
                                           "fire tal fra 0 til 255 adskilt af punktum.";
inline constexpr const char* kRegAddressTooLong = "Registreringsadressen kan højst være på 254 tegn.";
inline constexpr const char* kRegAddressCharacters =
    "Registreringsadressen indeholder tegn, som gatewayen ikke kan gemme.";

inline constexpr const char* kDescriptionCharacters =
    "Beskrivelsen indeholder tegn, som gatewayen ikke kan gemme.";
// The v2 gateway's description field holds 32 bytes.
inline constexpr const char* kV2DescriptionTooLong = "Beskrivelsen kan højst være på 32 tegn.";

} // namespace quarnel::fieldtexts
