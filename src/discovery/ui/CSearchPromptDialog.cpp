/*
 * Runs a modal dialog whose timer fills a progress bar. showEvent resets the bar and starts the
 * timer, Tick advances it and accepts at the end, and done stops the timer on every exit.
 */
#include "discovery/ui/CSearchPromptDialog.h"

#include "discovery/ui/DialogUnits.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quarnel {

CSearchPromptDialog::CSearchPromptDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_progress(new QProgressBar(this)), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Søg efter gateways"));
    setModal(true);

    auto* text = new QLabel(QStringLiteral("Søger efter gateways på samme subnet som denne pc."), this);
    m_progress->setRange(0, TICK_COUNT);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Søgning"));
    text->setBuddy(m_progress);

    const DialogUnits units(font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.X(8), units.Y(7), units.X(8), units.Y(7));
    layout->setSpacing(units.Y(8));
    layout->addWidget(text);
    layout->addWidget(m_progress);
    setMinimumWidth(units.X(245));

    // A precise timer keeps each interval close to 20 ms, so 50 ticks take about one second.
    m_timer->setInterval(TICK_MS);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &CSearchPromptDialog::Tick);
}

void CSearchPromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset on every show, so a dialog shown again starts from zero.
    m_counter = 0;
    m_progress->setValue(0);
    m_timer->start();
}

void CSearchPromptDialog::done(int result)
{
    // However the dialog ends, its timer ends with it.
    m_timer->stop();
    QDialog::done(result);
}

void CSearchPromptDialog::Tick()
{
    // The bar takes the count before the increment: the 50th tick, about 1000 ms after the start,
    // sets it to 49 and then accepts.
    m_progress->setValue(m_counter);
    ++m_counter;
    if (m_counter >= TICK_COUNT) {
        m_timer->stop();
        accept();
    }
}

} // namespace quarnel
