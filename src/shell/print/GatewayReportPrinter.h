#pragma once

#include "shell/print/GatewayReport.h"
#include "shell/print/TimestampFormat.h"

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;
class QWidget;

namespace quarnel {

class Clock;
class Prompter;

struct ReportPrinterSeams
{
    // The report's content at the moment a job starts.
    std::function<ReportContent()> content;
    // Empty members get the real thing.
    const LocaleSettings* locale = nullptr;
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr; // failures to start a job or write a file; none: not reported
};

// The print, print-preview and save-as-PDF commands. All three draw through one routine,
// PrintReport, so what the preview shows is what the printer and the PDF get.
class GatewayReportPrinter
{
public:
    explicit GatewayReportPrinter(ReportPrinterSeams seams);
    ~GatewayReportPrinter();

    GatewayReportPrinter(const GatewayReportPrinter&) = delete;
    GatewayReportPrinter& operator=(const GatewayReportPrinter&) = delete;

    // The print dialog (no page range, no selection), then the report on the chosen printer; true
    // when it went to the printer.
    bool Print(QWidget* parent);
    // The preview window with its own toolbar; every refresh is stamped with its own time.
    void Preview(QWidget* parent);
    // Asks for a file name, then writes the report there as PDF; the file written, or empty.
    QString SaveAsPdf(QWidget* parent);
    // Sizes the preview to most of the screen and shows the page as wide as the window.
    static void FitPreview(QPrintPreviewDialog& preview, const QWidget* parent);
    // False (and reported) when the file cannot be written.
    bool WritePdf(const QString& path);

    // Draws every page of the report on `printer` and returns the number of pages; 0 when the
    // printer cannot be started.
    int PrintReport(QPrinter& printer);
    // The number of pages the report takes on `printer` now.
    int PageCount(QPrinter& printer) const;

    // Landscape, and the job's name.
    static void SetUpPrinter(QPrinter& printer, const QString& jobName);
    static const QString JOB_NAME;

private:
    GatewayReportLayout Layout(QPrinter& printer, ReportContent content) const;
    void Report(const QString& text) const;

    ReportPrinterSeams m_seams;
    std::unique_ptr<LocaleSettings> m_ownLocale;
    std::unique_ptr<Clock> m_ownClock;
    TimestampFormat m_timestamp;
};

} // namespace quarnel
