#pragma once

#include <QDialog>

class QProgressBar;
class QTimer;

namespace quarnel {

// Tells the user that a search is running: a bar that fills in about one second, after which
// the dialog closes itself with Accepted. Escape or the close box end it early with Rejected.
// It never looks at the network; replies keep arriving through its modal loop.
class CSearchPromptDialog final : public QDialog
{
public:
    static constexpr int TICK_COUNT = 50;
    static constexpr int TICK_MS = 20;

    explicit CSearchPromptDialog(QWidget* parent = nullptr);

    // One timer tick; public so tests can step the dialog without waiting.
    void Tick();

    QProgressBar* ProgressBar() const { return m_progress; }
    QTimer* TickTimer() const { return m_timer; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* m_progress = nullptr;
    QTimer* m_timer = nullptr;
    int m_counter = 0;
};

} // namespace quarnel
