#pragma once

#include <QObject>

class QLabel;

namespace quarnel {

// The status bar's "CAP" and "NUM" panes: each shows its text while its lock key is on and
// stays blank (keeping its width) while it is off. Qt offers no portable query of the lock
// keys: on X11 the state is read from the native modifier bits of each key event (Lock and
// Mod2), on Windows from the system's own key states.
class LockKeyIndicators final : public QObject
{
public:
    LockKeyIndicators(QLabel* capsLabel, QLabel* numLabel, QObject* parent = nullptr);

    void SetStates(bool capsLock, bool numLock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caps;
    QLabel* m_num;
    bool m_readNative = false;
};

} // namespace quarnel
