/*
 * Holds the fixed Danish texts of the v1 parameter, log-in, change-password and encryption-key
 * dialogs, plus the message and caption texts that RenderSessionNote shows for v1 session notes.
 * Line breaks here are '\n', where the v2 texts use '\r'. No text takes a number from the checks,
 * so any limit or default written into these texts stands on its own.
 */
#pragma once

// The texts of the v1 dialogs, UTF-8. Labels keep their '&': it marks the Alt key.
namespace quarnel::v1texts {

// --- Parameter dialog
inline constexpr const char* kParamsCaption = "Sæt parametre for RQ58 v1";
// Titles of the parameter dialog's groups.
inline constexpr const char* kIdentificationGroup = "Identifikation";
inline constexpr const char* kNetworkGroup = "Netværksparametre";
inline constexpr const char* kKeyGroup = "Krypteringsnøgle";
inline constexpr const char* kPasswordGroup = "Adgangskode";
inline constexpr const char* kMacLabel = "MAC-adresse:"; // the program's own: which gateway this is
inline constexpr const char* kDescriptionLabel = "&Beskrivelse:";
// The 32 is written into the note itself and does not come from the description check's limit, so
// the two must be changed together.
inline constexpr const char* kDescriptionNote = "(Max 32 tegn)";
inline constexpr const char* kIpLabel = "&IP-adresse:";
inline constexpr const char* kNetmaskLabel = "Net&maske:";
inline constexpr const char* kGatewayLabel = "&Gateway adresse:";
inline constexpr const char* kLikePcButton = "Som &denne PC";
inline constexpr const char* kPortLabel = "&Port nummer:";
// Like the description note, the default port is fixed text and has to follow any change of the
// default.
inline constexpr const char* kPortNote = "(Default = 7211)";
inline constexpr const char* kKeyButton = "Krypterings&nøgle";
inline constexpr const char* kChangePasswordButton = "Skift adgangs&kode";
inline constexpr const char* kForgottenButton = "G&lemt adgangskode";
inline constexpr const char* kOkButton = "&OK";
inline constexpr const char* kCancelButton = "&Annuller";
inline constexpr const char* kKeyText =
    "Krypteringsnøglen bruges til at kryptere kommunikationen, så hvis krypteringsnøglen ændres, skal den "
    "også ændres i Dorvix adgangskontrol-systemet.";
inline constexpr const char* kPasswordText =
    "Gatewayen kan beskyttes med en adgangskode.\nAdgangskoden bruges for at forhindre uaftoriseret adgang "
    "til at ændre i gatewayens parametre.";
inline constexpr const char* kDescriptionText =
    "Gatewayens beskrivelse er beregnet som en hjælp til installatøren. Hvis der angives en fornuftig "
    "beskrivelse, er det nemmere at skelne de enkelte gateways fra hinanden ved senere "
    "udvidelse/servicering.";
inline constexpr const char* kNetworkAdminText =
    "Alle netværksparametre SKAL angives i samråd med den netværksansvarlige.";
// Bracketed names in the help texts quote field labels without their '&'.
inline constexpr const char* kNetworkMatchText =
    "[IP-adresse], [Netmaske] og [Gateway adresse] skal være i overensstemmelse med det netværk gatewayen "
    "skal tilsluttes.";
inline constexpr const char* kSameNetworkText =
    "Skal gatewayen bruges i samme netværk som denne pc, skal [Subnet maske] og [Gateway adresse] være det "
    "samme som for denne pc.";
inline constexpr const char* kDhcpText =
    "IP-adressen skal (bør) ligge udenfor det område som en evt DHCP server tildeler IP-adresser ud fra.";
inline constexpr const char* kPortText =
    "Hvis RQ58 anvendes sammen med Dorvix adgangskontrol-systemet, skal [Port nummer] være samme port som er "
    "valgt i adgangskontrol-systemet.";
inline constexpr const char* kForgottenCaption = "Glemt adgangskode";
// Shown under kForgottenCaption; it tells the user to print the current parameters before a master
// reset.
inline constexpr const char* kForgottenText =
    "Har du glemt adgangskoden, kan den slettes ved at lave en master-reset af RQ58.\n"
    "En master-reset udføres ved at slukke RQ58 og aktivere knappen inde i RQ58 i mindst 5 sekunder når RQ58 "
    "tændes igen.\n"
    "Når adgangskoden er blevet slettet, blinker status-indikatoren på RQ58.\n\n"
    "HUSK at skrive de eksisterende parametre ned før der laves en master-reset.\n"
    "Programmet kan udskrive de eksisterende parametre ved at trykke på printer-ikonet.";

// --- Log-in dialog
inline constexpr const char* kLoginCaption = "Log-in";
// The 20 minutes of the log-in are stated only in this help text.
inline constexpr const char* kLoginHelp =
    "Gatewayen er beskyttet med en adgangskode.\n"
    "For at kunne ændre i opsætningen, skal der først logges ind i Gatewayen.\n\n"
    "Når der er logget ind, kan der ændres i opsætningen i 20 minutter efter sidste ændring, hvorefter der "
    "igen skal logges ind.\n\n"
    "Alternativt kan der trykkes på knappen inde i gatewayen for at logge ind.";
inline constexpr const char* kLoginLabel = "Adgangskode:";
// RenderSessionNote shows kWrongPassword for a WrongPassword note. kPasswordErrorCaption is the
// caption of that note and also of PasswordProblem, WrongCurrentPassword and KeyWrongPassword
// notes.
inline constexpr const char* kWrongPassword = "Adgangskode er forkert";
inline constexpr const char* kPasswordErrorCaption = "Fejl i adgangskode";

// --- Change-password dialog
inline constexpr const char* kChangeCaption = "Skift adgangskode";
inline constexpr const char* kCurrentLabel = "Nuværende adgangskode:";
inline constexpr const char* kNewLabel = "Ny adgangskode:";
inline constexpr const char* kConfirmLabel = "Bekræft ny adgangskode:";
// Shown under kRemoveCaption with a warning icon for a ConfirmRemoval note.
inline constexpr const char* kRemoveQuestion =
    "Du er ved at fjerne adgangskoden i RQ58.\n"
    "Det gør det muligt for andre at ændre i parametrene uden at kende adgangskoden.\n\n"
    "Er du sikker på du vil nulstille adgangskoden?";
inline constexpr const char* kRemoveCaption = "Nulstil adgangskode?";
inline constexpr const char* kWrongCurrent = "Nuværende adgangskode er forkert";
// Shown under kChangedCaption with an information icon for a PasswordChanged note.
inline constexpr const char* kChanged = "Adgangskode ændret.";
inline constexpr const char* kChangedCaption = "Ændring af adgangskode";

// --- Encryption-key dialog
inline constexpr const char* kKeyCaption = "Krypteringsnøgle";
// The limit of 16 characters here is fixed text; ProblemTexts reports a key that is too long as
// one the gateway cannot store.
inline constexpr const char* kKeyHelp =
    "Krypteringsnøglen bruges til at kryptografere kommunikationen.\n"
    "Krypteringsnøglen kan være op til 16 tegn lang, og helst så lang som muligt.\n"
    "Indtast den ønskede krypteringsnøgle, eller tryk på knappen [Generer krypteringsnøgle] for at få "
    "genereret en tilfældig nøgle.";
inline constexpr const char* kKeyLabel = "&Krypteringsnøgle:";
inline constexpr const char* kGenerateButton = "&Generer krypteringsnøgle";
inline constexpr const char* kSaveButton = "&Gem";
// Shown for a KeyWrongPassword note, under kPasswordErrorCaption with a warning icon.
inline constexpr const char* kKeyWrongPassword =
    "Adgangskode er forkert.\nAdgangskoden kan være ændret af en operatør på en anden pc.";
// Shown under kKeyChangedCaption with an information icon.
inline constexpr const char* kKeyChanged =
    "Krypteringsnøgle er blevet ændret.\n\nHusk også evt. at ændre den i Dorvix adgangskontrol-systemet";
inline constexpr const char* kKeyChangedCaption = "Krypteringsnøgle";
// UnexpectedAnswerText looks for the exact text "%1 Mode=%2" and replaces it with the hex command
// and decimal status, so those characters must stay as they are; the first line can be changed
// freely.
inline constexpr const char* kUnexpectedFormat = "Modtaget uventet svar fra Gateway\nSvar = %1 Mode=%2";
inline constexpr const char* kUnexpectedCaption = "Uventet svar";

} // namespace quarnel::v1texts
