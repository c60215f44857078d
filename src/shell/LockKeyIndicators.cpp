#include "shell/LockKeyIndicators.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

namespace quarnel {

namespace {

constexpr quint32 X11_LOCK_MASK = 0x02;
constexpr quint32 X11_MOD2_MASK = 0x10; // Num Lock on every common keymap

} // namespace

LockKeyIndicators::LockKeyIndicators(QLabel* capsLabel, QLabel* numLabel, QObject* parent)
    : QObject(parent), m_caps(capsLabel), m_num(numLabel),
      m_readNative(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    for (QLabel* label : {m_caps, m_num}) {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("CAPM")));
    }
    SetStates(false, false);
}

void LockKeyIndicators::SetStates(bool capsLock, bool numLock)
{
    m_caps->setText(capsLock ? QStringLiteral("CAP") : QString());
    m_num->setText(numLock ? QStringLiteral("NUM") : QString());
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
    if (m_readNative && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 state = key->nativeModifiers();
        // The state of a key event is the one before the key took effect; a lock key's own
        // press is therefore read again on its release.
        SetStates((state & X11_LOCK_MASK) != 0, (state & X11_MOD2_MASK) != 0);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quarnel
