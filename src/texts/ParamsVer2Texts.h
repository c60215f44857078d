#pragma once

// The v2 parameter dialog's own texts, kept in one place so the logic, the widgets and the
// tests agree on every byte. Carriage returns are the program's own line breaks.
namespace quarnel::texts {

inline constexpr const char* kCaptionFormat = "Sæt parametre for %1";
// %1 the longest host name that may be typed (HOSTNAME_MAX_LENGTH), %2 the default name's tail.
inline constexpr const char* kHostnameHintFormat = "(Max. %1 tegn. Default \"RQ58-%2\")";

// Replies and timeouts.
inline constexpr const char* kNoReply = "Ingen svar fra Gateway";
inline constexpr const char* kNoReplyCaption = "Ingen svar";
inline constexpr const char* kSaveRefused = "Opsætning kunne ikke ændres. Indtast korrekt adgangskode";
inline constexpr const char* kWrongCode = "Indtast korrekt adgangskode";
inline constexpr const char* kWrongCodeCaption = "Forkert adgangskode";
inline constexpr const char* kPasswordRefused = "Adgangskode kunne ikke ændres.";
inline constexpr const char* kKeyResetRefused = "Krypteringsnøgle kunne ikke nulstilles.";
// The password frame went unanswered; it is never sent again, so whether it took is unknown.
inline constexpr const char* kPasswordUnconfirmed =
    "Den nye adgangskode blev sendt, men gatewayen bekræftede den ikke; den kan være ændret.";

inline constexpr const char* kResetCaption = "Nulstil enhed";
inline constexpr const char* kResetText =
    "RQ58 kan nulstilles til fabriksindstillinger ved at foretage et master-reset af enheden.\r"
    "Et master-reset kan udføres ved at holde knappen trykket nede i mindst 5 sekunder "
    "indenfor de første 30 sekunder efter enheden tændes.\r"
    "Når al opsætning er slettet, vil status-indikatoren blinke hurtigt.";

inline constexpr const char* kInfoText =
    "\rOpsæt nødvendige parametre, så Polleren kan få forbindelse med enheden.\r\rDet anbefales at bruge "
    "et hostnavn frem for en IP-adresse, da det så er nemmere at ændre i netværksstrukturen senere.";
inline constexpr const char* kPt44Warning =
    "OBS: Dette er en PT44-IP.\r"
    "Under normale omstændigheder er det ikke nødvendigt at opsætte en PT44-IP, da gatewayen kan finde "
    "den direkte på dens ID-nummer.\r"
    "Der kan imidlertid være sjældne tilfælde, hvor det er ønskeligt, og det er derfor muligt.\r"
    "Hvis denne enhed skal fungere som gateway, skal jumperen W1 på printet monteres.";

// Access-code dialog.
inline constexpr const char* kAccessCodeCaption = "Indtast adgangskode";
inline constexpr const char* kAccessCodeIntro = "Indtast adgangskode for at få adgang til enheden.";
inline constexpr const char* kAccessCodeForgotten =
    "Har du glemt adgangskoden, kan den nulstilles med et kort tryk på enhedens knap. Et kort tryk "
    "nulstiller kun adgangskoden, og påvirker ikke enhedens yderligere opsætning.";
inline constexpr const char* kAccessCodeLabel = "Adgangskode: ";

// Change-password dialog.
inline constexpr const char* kChangePassCaption = "Skift adgangskode";
inline constexpr const char* kChangePassIntro =
    "Ændres adgangskoden slettes krypteringsnøglen automatisk. Polleren skal kende den nye adgangskode "
    "for at kunne overføre en ny krypteringsnøgle til enheden.";
inline constexpr const char* kNewPasswordLabel = "Ny adgangskode:";
inline constexpr const char* kConfirmPasswordLabel = "Bekræft ny adgangskode:";
// Asked before an empty new password is sent: it removes the password and, like every password
// change, resets the encryption key.
inline constexpr const char* kRemovePasswordCaption = "Fjern adgangskode?";
inline constexpr const char* kRemovePassword =
    "Du er ved at fjerne adgangskoden i RQ58.\r"
    "Det gør det muligt for andre at ændre i parametrene uden at kende adgangskoden, og enhedens "
    "krypteringsnøgle bliver også nulstillet.\r\r"
    "Er du sikker på, at du vil fjerne adgangskoden?";

} // namespace quarnel::texts
