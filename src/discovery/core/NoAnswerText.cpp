/*
 * Builds the no-answer message from two fixed UTF-8 texts, adding the firewall hint only while the
 * caller reports the firewall as unchecked.
 */
#include "discovery/core/NoAnswerText.h"

namespace quarnel {

namespace {

constexpr const char* NO_ANSWER_TEXT =
    "Ingen svar fra gateway.\r\n\r\n"
    "Enheder der skal opsættes via Quarnel, skal sidde på samme subnet som denne computer.\r\n\r\n"
    "Vær sikker på, der er valgt det rigtige netkort i drop-down listen på forsiden.\r\n"
    "Tjek også, at der er åbnet i firewallen for indgående data via UDP-protokollen.";
// Added to the no-answer message while the firewall has not been checked.
constexpr const char* FIREWALL_UNCHECKED_HINT =
    "\r\n\r\nFirewallen er ikke kontrolleret. Vælg \"Kontroller firewall...\" i menuen Filer for at "
    "kontrollere den og om nødvendigt åbne den.";
} // namespace

QString NoAnswerText(bool firewallUnchecked)
{
    QString text = QString::fromUtf8(NO_ANSWER_TEXT);
    // The hint starts with two CRLF pairs, so it follows the base text's last line as a paragraph
    // of its own.
    if (firewallUnchecked) {
        text += QString::fromUtf8(FIREWALL_UNCHECKED_HINT);
    }
    return text;
}

} // namespace quarnel
