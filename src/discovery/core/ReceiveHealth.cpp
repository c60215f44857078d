/*
 * Turns a ReceiveHealth into the user's warnings. Each text is empty when its condition does not
 * hold, and each ends with the platform's buffer-raising command when there is one.
 */
#include "discovery/core/ReceiveHealth.h"

namespace quarnel {

QString RaiseBufferHint()
{
#ifdef Q_OS_LINUX
    return QStringLiteral("sudo sysctl -w net.core.rmem_max=16777216");
#else
    return {};
#endif
}

namespace {

QString WithHint(const QString& advice)
{
    const QString hint = RaiseBufferHint();
    // Off Linux the hint is empty and the advice stands alone; on Linux the result reads "advice:
    // command".
    return hint.isEmpty() ? advice : QStringLiteral("%1: %2").arg(advice, hint);
}

} // namespace

QString LostRepliesText(const ReceiveHealth& health)
{
    if (health.lostReplies == 0) {
        return {};
    }
    const QString lost = health.lostReplies == 1 ? QStringLiteral("1 svar gik tabt")
                                                 : QStringLiteral("%1 svar gik tabt").arg(health.lostReplies);
    return WithHint(lost + QStringLiteral(" - søg igen, og giv Quarnel en større modtagebuffer"));
}

QString SmallBufferText(const ReceiveHealth& health)
{
    if (!health.BufferSmall()) {
        return {};
    }
    // The buffer is shown in whole KiB, rounded down: 65536 bytes gives 64, which is small for 100
    // gateways because 65536 < 1024 × 100.
    return WithHint(QStringLiteral("Modtagebufferen (%1 KiB) er lille til %2 gateways - giv Quarnel en større")
                        .arg(health.bufferBytes / 1024)
                        .arg(health.gateways));
}

} // namespace quarnel
