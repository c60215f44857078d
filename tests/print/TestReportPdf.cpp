// The report as a real PDF, drawn offscreen through QPainter and read back with poppler's tools:
// nothing is lost over the pages, and the page is the same at every printer resolution.
#include "SampleFleet.h"
#include "shell/print/GatewayReportPrinter.h"
#include "support/FixedClock.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Uses "." between the date fields, so the stamp in the PDF text is matched in its dotted form.
class DanishLocale final : public LocaleSettings
{
public:
    std::optional<DateOrder> ShortDateOrder() const override { return DateOrder::DayMonthYear; }
    std::optional<QString> DateSeparator() const override { return QStringLiteral("."); }
    std::optional<QString> TimeSeparator() const override { return QStringLiteral(":"); }
    std::optional<bool> TwentyFourHourClock() const override { return true; }
};

// Runs a poppler tool and returns what it printed; fails the test when it cannot run.
// The Windows build's tests run under wine, where no Windows build of poppler's tools is at hand:
// there the PDF is read back by the installer's tryout instead. A Linux machine without them fails.
#define SkipWithoutPdfReaderOnWindows()                                                                      \
    do {                                                                                                     \
        if (QSysInfo::productType() == QLatin1String("windows") &&                                           \
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {                         \
            QSKIP("no pdftotext for Windows programs here");                                                 \
        }                                                                                                    \
    } while (false)

// Finds the tool on PATH and returns what it wrote to standard output, waiting up to a minute. A
// missing tool logs a warning and returns an empty string, which the callers' checks then fail on.
QString RunTool(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing (Debian package poppler-utils)", qPrintable(tool));
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Holds a printer together with the clock, locale and prompter whose addresses it is given. Those
// pointers tie the printer to this object, so a Printing has to stay where it was built.
struct Printing
{
    explicit Printing(int gateways)
    {
        ReportPrinterSeams seams;
        // The content comes from a callback that builds the sample report for the given number of
        // gateways.
        seams.content = [gateways]() { return SampleReport(gateways); };
        seams.locale = &locale;
        seams.clock = &clock;
        seams.prompter = &prompter;
        printer = std::make_unique<GatewayReportPrinter>(std::move(seams));
    }

    // The fixed clock makes the printed stamp a known time, which the PDF text is matched against
    // below.
    FixedClock clock{QDateTime(QDate(2020, 6, 12), QTime(14, 3, 59))};
    DanishLocale locale;
    ScriptedPrompter prompter;
    std::unique_ptr<GatewayReportPrinter> printer;
};

// The box of the first word `word` in pdftotext's -bbox output, in points.
QRectF WordBox(const QString& bboxHtml, const QString& word)
{
    // Matches pdftotext -bbox's word element with its four coordinates. The word is regex-escaped,
    // so any dots or brackets in it match literally.
    const QRegularExpression pattern(
        QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1</word>)re")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(bboxHtml);
    // No match returns a null, invalid rectangle; the caller then fails and shows the start of the
    // output.
    if (!match.hasMatch()) {
        return {};
    }
    return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                  QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
}

} // namespace

class TestReportPdf final : public QObject
{
    Q_OBJECT

private slots:
    void pdfOf200GatewaysHoldsEveryMac()
    {
        SkipWithoutPdfReaderOnWindows();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gateways.pdf"));
        Printing printing(200);
        QVERIFY(printing.printer->WritePdf(path));
        // A successful write shows the user no message.
        QVERIFY(printing.prompter.Shown().empty());

        const QString text =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(!text.isEmpty());
        const ReportContent content = SampleReport(200);
        for (const QStringList& row : content.rows) {
            // Every row's MAC cell has to come through, so no row is lost at a page break.
            QVERIFY2(text.contains(row[5]), qPrintable(row[5]));
        }
        // This is the stamp from the fixed clock and the dotted locale; \s+ allows for however
        // pdftotext spaces out the double blank.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral(R"(12\.06\.20\s+14:03:59)"))));
        QVERIFY(text.contains(QStringLiteral("INSTALLATOR-PC")));

        const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
        QVERIFY(pages.hasMatch());
        const int pageCount = pages.captured(1).toInt();
        QVERIFY2(pageCount > 1, qPrintable(info));
        // Landscape counts whether pdfinfo says the word or gives A4 or Letter sizes in points
        // with the width first.
        QVERIFY(info.contains(QStringLiteral("landscape")) || info.contains(QStringLiteral("842 x 595")) ||
                info.contains(QStringLiteral("792 x 612")));
        // The numbers of every page and no more; pdftotext may close up their spaces.
        const auto numbered = [&text](int n) {
            // Matches a line holding only a dash, the number and a dash, with any spacing between
            // them.
            return text.contains(QRegularExpression(QStringLiteral(R"(^\s*-\s*%1\s*-\s*$)").arg(n),
                                                    QRegularExpression::MultilineOption));
        };
        for (int n = 1; n <= pageCount; ++n) {
            QVERIFY2(numbered(n), qPrintable(PageNumberText(n)));
        }
        // One number past the last page must not be found, so no extra page number was printed.
        QVERIFY(!numbered(pageCount + 1));
    }

    void pageIsTheSameAtEveryPrinterResolution()
    {
        SkipWithoutPdfReaderOnWindows();
        QTemporaryDir dir;
        Printing printing(20);
        QRectF boxAt600;
        // Resolutions run 300, 600 and 1200; once the 600 dpi box is known, each later box is
        // compared with it.
        for (const int dpi : {300, 600, 1200}) {
            const QString path = dir.filePath(QStringLiteral("at-%1.pdf").arg(dpi));
            QPrinter printer(QPrinter::HighResolution);
            // Uses the same page setup as real printing, then sends it to a PDF file at the chosen
            // resolution.
            GatewayReportPrinter::SetUpPrinter(printer, GatewayReportPrinter::JOB_NAME);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setResolution(dpi);
            QCOMPARE(printing.printer->PrintReport(printer), 1);

            const QString html =
                RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
            // The title's second word, which pdftotext reports as a word of its own.
            const QRectF box = WordBox(html, QStringLiteral("konfiguration"));
            QVERIFY2(box.isValid(), qPrintable(html.left(2000)));
            if (dpi == 600) {
                boxAt600 = box;
                // A cell of 75 dots at 600 dpi is 9 points; the word's box is the font's cell.
                QVERIFY2(std::abs(box.height() - 9.0) < 1.0, qPrintable(QString::number(box.height())));
            }
            // Matching position and width to within a point means the page keeps its size in
            // points at this resolution.
            if (!boxAt600.isNull()) {
                QVERIFY2(std::abs(box.left() - boxAt600.left()) < 1.0 &&
                             std::abs(box.top() - boxAt600.top()) < 1.0 &&
                             std::abs(box.width() - boxAt600.width()) < 1.0,
                         qPrintable(QStringLiteral("%1 dpi").arg(dpi)));
            }
        }
    }

    void anUnwritableFileIsReported()
    {
        Printing printing(3);
        // The folder does not exist, so the write has to fail.
        const QString path = QStringLiteral("/nonexistent-folder/gateways.pdf");
        QVERIFY(!printing.printer->WritePdf(path));
        // Exactly one message is shown, naming the path with the platform's native separators.
        QCOMPARE(printing.prompter.Shown().size(), size_t(1));
        QCOMPARE(printing.prompter.Shown()[0].text,
                 QStringLiteral("PDF-filen '%1' kunne ikke gemmes.").arg(QDir::toNativeSeparators(path)));
    }
};

QTEST_MAIN(TestReportPdf)
#include "TestReportPdf.moc"
