/*
 * Builds the Danish messages shown when the firewall stays closed or could not be checked. For
 * Windows there is one message naming the executable path and one for when that path could not be
 * read. For firewalld there is a closed warning and an unknown warning. Both firewalld warnings
 * end with two firewall-cmd commands that open the reply port for UDP, first in the running
 * configuration and then in the permanent one. Lines are separated by CR LF.
 */
#include "host/FirewallTexts.h"

#include "device/DatagramSource.h"

namespace quarnel {

namespace {

// Zone names are plain words; anything else (from a firewall that answers oddly) is quoted so
// that the command an administrator copies stays one harmless argument.
std::string ShellWord(const std::string& word)
{
    // An empty word is never plain, so it comes out as ''. A word is plain only if every character
    // is an ASCII letter, digit, underscore or hyphen.
    bool plain = !word.empty();
    for (const char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-';
        plain = plain && safe;
    }
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        // A quote cannot be escaped inside single quotes, so each one closes the quoting, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string PortArgument()
{
    return "--add-port=" + std::to_string(REPLY_PORT) + "/udp";
}

} // namespace

std::string WindowsFirewallWarning(const std::string& executablePath)
{
    // The path goes into the text as it is, between single quotes.
    return "Der er ikke fuldt åbnet for '" + executablePath + "' i Windows' firewall. \r\n\r\n" +
           "Højreklik på Quarnel og kør programmet som administrator for at forsøge at åbne i "
           "firewallen.\r\n\r\n"
           "Hvis programmet allerede kører som administrator, kunne der ikke åbnes i firewallen. "
           "Tilføj i så fald manuelt en regel for programmet i firewallen, så der kan modtages data via "
           "UDP-protokollen i alle profilerne (offentlig, domæne og privat).";
}

std::string WindowsFirewallUnknownWarning()
{
    return std::string("Quarnel kunne ikke læse sin egen programsti, så det kunne ikke afgøres, om Windows' "
                       "firewall lader svarene fra gatewayene nå programmet. Der er ikke ændret noget i "
                       "firewallen.\r\n\r\n") +
           "Hvis en søgning ikke finder nogen gateways, så tilføj manuelt en regel for programmet i "
           "firewallen, så der kan modtages data via UDP-protokollen i alle profilerne (offentlig, domæne "
           "og privat).";
}

std::string FirewalldCommands(const std::string& zone)
{
    // With no zone, the commands name none and firewall-cmd falls back on its default zone. A zone
    // of public gives " --zone=public".
    const std::string zoneArgument = zone.empty() ? std::string() : " --zone=" + ShellWord(zone);
    // The first command opens the port at once, and the --permanent one keeps it open after a
    // reload. CR LF separates the two commands, with none after the last.
    return "firewall-cmd" + zoneArgument + " " + PortArgument() + "\r\n" + "firewall-cmd --permanent" +
           zoneArgument + " " + PortArgument();
}

std::string FirewalldClosedWarning(const std::string& interfaceName, const std::string& zone)
{
    // The interface and zone appear unquoted in the sentence; only the commands quote the zone.
    return "Der er ikke åbnet for indgående data via UDP-protokollen på port " + std::to_string(REPLY_PORT) +
           " i firewallen for netkortet '" + interfaceName + "' (zonen '" + zone + "'). \r\n\r\n" +
           "Quarnel fik ikke lov til at åbne i firewallen, så svarene fra gatewayene kan ikke "
           "modtages.\r\n\r\n"
           "Bed en administrator om at åbne porten med disse to kommandoer:\r\n" +
           FirewalldCommands(zone);
}

std::string FirewalldUnknownWarning(const std::string& interfaceName, const std::string& zone)
{
    // Unlike the closed warning, this text names no zone, yet the commands still carry it.
    return "Det kunne ikke afgøres, om firewallen lader indgående data via UDP-protokollen på port " +
           std::to_string(REPLY_PORT) + " nå frem gennem netkortet '" + interfaceName + "'. \r\n\r\n" +
           "Kommer der ingen svar fra gatewayene, så bed en administrator om at åbne porten med disse to "
           "kommandoer:\r\n" +
           FirewalldCommands(zone);
}

} // namespace quarnel
