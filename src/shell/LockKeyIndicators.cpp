#include "shell/LockKeyIndicators.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

#ifdef Q_OS_WIN
#include "shell/WinLockKeys.h"
#endif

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
#ifdef Q_OS_WIN
    const LockKeyStates states = ReadLockKeyStates();
    SetStates(states.capsLock, states.numLock);
#else
    SetStates(false, false);
#endif
}

void LockKeyIndicators::SetStates(bool capsLock, bool numLock)
{
    m_caps->setText(capsLock ? QStringLiteral("CAP") : QString());
    m_num->setText(numLock ? QStringLiteral("NUM") : QString());
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
#ifdef Q_OS_WIN
    // Windows keeps the toggle states itself; they may also change while another program has the
    // keyboard, so they are read again when the window comes back.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
        event->type() == QEvent::WindowActivate) {
        const LockKeyStates states = ReadLockKeyStates();
        SetStates(states.capsLock, states.numLock);
    }
#endif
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
