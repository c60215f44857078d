#pragma once

#include <QObject>

class QLabel;

namespace quarnel {

// The status bar's "CAP" and "NUM" panes: each shows its text while its lock key is on and
// stays blank (keeping its width) while it is off. Qt offers no portable query of the lock
// keys: the platform is asked at start-up and whenever the program gets the keyboard back
// (X11 through XKB, Windows through its key state), and each key event's native modifier bits
// keep the panes right in between (X11: Lock and Mod2).
class LockKeyIndicators final : public QObject
{
public:
    LockKeyIndicators(QLabel* capsLabel, QLabel* numLabel, QObject* parent = nullptr);

    void SetStates(bool capsLock, bool numLock);
    void ReadPlatformStates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caps;
    QLabel* m_num;
    bool m_readNative = false;
};

} // namespace quarnel
