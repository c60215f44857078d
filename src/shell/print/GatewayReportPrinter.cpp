#include "shell/print/GatewayReportPrinter.h"

#include "discovery/core/Clock.h"
#include "discovery/core/Prompter.h"
#include "shell/print/PainterSurface.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>

namespace quarnel {

// The name of the untitled document, which print jobs have always carried.
const QString GatewayReportPrinter::JOB_NAME = QStringLiteral("Ukendt");

namespace {

// A file is mailed on, so it carries what it is rather than the untitled document's name.
const QString PDF_TITLE = QStringLiteral("Gateway konfiguration");

int ToReportDots(qreal devicePixels, int deviceDotsPerInch)
{
    return qRound(devicePixels * REPORT_DOTS_PER_INCH / deviceDotsPerInch);
}

} // namespace

GatewayReportPrinter::GatewayReportPrinter(ReportPrinterSeams seams) : m_seams(std::move(seams))
{
    if (m_seams.locale == nullptr) {
        m_ownLocale = std::make_unique<SystemLocaleSettings>();
        m_seams.locale = m_ownLocale.get();
    }
    if (m_seams.clock == nullptr) {
        m_ownClock = std::make_unique<SystemClock>();
        m_seams.clock = m_ownClock.get();
    }
}

GatewayReportPrinter::~GatewayReportPrinter() = default;

void GatewayReportPrinter::SetUpPrinter(QPrinter& printer, const QString& jobName)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Quarnel"));
}

GatewayReportLayout GatewayReportPrinter::Layout(QPrinter& printer, ReportContent content) const
{
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    const int dpi = printer.resolution();
    const ReportFontMeasure measure(&printer);
    return GatewayReportLayout(measure, std::move(content), ToReportDots(area.width(), dpi),
                               ToReportDots(area.height(), dpi));
}

int GatewayReportPrinter::PageCount(QPrinter& printer) const
{
    return Layout(printer, m_seams.content()).PageCount();
}

int GatewayReportPrinter::PrintReport(QPrinter& printer)
{
    // The user may have changed the regional settings since the last job.
    m_timestamp.Rebuild(*m_seams.locale);
    const QString stamp = m_timestamp.Format(m_seams.clock->LocalNow());
    const GatewayReportLayout layout = Layout(printer, m_seams.content());

    QPainter painter;
    if (!painter.begin(&printer)) {
        return 0;
    }
    PainterSurface surface(painter, printer.resolution());
    for (int page = 0; page < layout.PageCount(); ++page) {
        if (page > 0) {
            printer.newPage();
        }
        layout.DrawPage(surface, page, stamp);
    }
    return layout.PageCount();
}

bool GatewayReportPrinter::Print(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, JOB_NAME);
    QPrintDialog dialog(&printer, parent);
    // The report's pages all belong together. Setting the page count offers a page range again,
    // so the range is switched off after it.
    dialog.setMinMax(1, PageCount(printer));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The report is laid out for landscape whatever the printer's own setting.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (PrintReport(printer) == 0) {
        Report(QStringLiteral("Udskriften kunne ikke startes på printeren '%1'.").arg(printer.printerName()));
        return false;
    }
    return true;
}

void GatewayReportPrinter::Preview(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview is a window to read, so it is named for what it shows; print jobs keep theirs.
    SetUpPrinter(printer, PDF_TITLE);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { PrintReport(*target); });
    FitPreview(preview, parent);
    preview.exec();
}

void GatewayReportPrinter::FitPreview(QPrintPreviewDialog& preview, const QWidget* parent)
{
    // A landscape page shown whole at the dialog's default size is too small to read: most of
    // the screen, and the page as wide as the window.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        preview.resize(available.width() * 9 / 10, available.height() * 9 / 10);
    }
    // Through the dialog's own toolbar button, so that the button shown pressed is the one in force.
    if (auto* fitWidth = preview.findChild<QAction*>(QStringLiteral("fitWidthAction"))) {
        fitWidth->trigger();
    } else if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) {
        pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
    }
}

QString GatewayReportPrinter::SaveAsPdf(QWidget* parent)
{
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Gem som PDF"),
                                                      QDir::home().filePath(QStringLiteral("gateways.pdf")),
                                                      QStringLiteral("PDF-filer (*.pdf)"));
    return !path.isEmpty() && WritePdf(path) ? path : QString();
}

bool GatewayReportPrinter::WritePdf(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, PDF_TITLE);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (PrintReport(printer) == 0) {
        Report(QStringLiteral("PDF-filen '%1' kunne ikke gemmes.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

void GatewayReportPrinter::Report(const QString& text) const
{
    if (m_seams.prompter != nullptr) {
        m_seams.prompter->Show({text, QString(), PromptIcon::Error, PromptButtons::Ok});
    }
}

} // namespace quarnel
