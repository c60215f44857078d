#include "shell/LockKeyIndicators.h"

#include <optional>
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

struct LockStates
{
    bool capsLock = false;
    bool numLock = false;
};

// The lock keys as the platform knows them now, before any key event has told; none where the
// platform cannot be asked. At the end of the file: the platform's headers define macros (KeyPress,
// None) that would clash with Qt's names.
std::optional<LockStates> ReadLockStates();

} // namespace

LockKeyIndicators::LockKeyIndicators(QLabel* capsLabel, QLabel* numLabel, QObject* parent)
    : QObject(parent), m_caps(capsLabel), m_num(numLabel),
      m_readNative(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    for (QLabel* label : {m_caps, m_num}) {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("CAPM")));
    }
    ReadPlatformStates();
}

void LockKeyIndicators::ReadPlatformStates()
{
    const LockStates states = ReadLockStates().value_or(LockStates{});
    SetStates(states.capsLock, states.numLock);
}

void LockKeyIndicators::SetStates(bool capsLock, bool numLock)
{
    m_caps->setText(capsLock ? QStringLiteral("CAP") : QString());
    m_num->setText(numLock ? QStringLiteral("NUM") : QString());
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
    // A lock key pressed while another program had the keyboard is seen on coming back.
    if (event->type() == QEvent::ApplicationActivate) {
        ReadPlatformStates();
    }
    if (m_readNative && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 state = key->nativeModifiers();
        // The state of a key event is the one before the key took effect; a lock key's own
        // press is therefore read again on its release.
        SetStates((state & X11_LOCK_MASK) != 0, (state & X11_MOD2_MASK) != 0);
    }
#ifdef Q_OS_WIN
    // Windows keeps the toggle state itself and has changed it by the time the key is let go.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock) {
            ReadPlatformStates();
        }
    }
#endif
    return QObject::eventFilter(watched, event);
}

} // namespace quarnel

#ifdef QUARNEL_HAVE_XKB
#include <X11/XKBlib.h>
#endif
namespace quarnel {
namespace {

std::optional<LockStates> ReadLockStates()
{
#ifdef Q_OS_WIN
    const LockKeyStates states = ReadLockKeyStates();
    return LockStates{states.capsLock, states.numLock};
#else
#ifdef QUARNEL_HAVE_XKB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        XkbStateRec state{};
        if (x11->display() != nullptr && XkbGetState(x11->display(), XkbUseCoreKbd, &state) == Success) {
            return LockStates{(state.locked_mods & X11_LOCK_MASK) != 0,
                              (state.locked_mods & X11_MOD2_MASK) != 0};
        }
    }
#endif
    return std::nullopt;
#endif
}

} // namespace
} // namespace quarnel
