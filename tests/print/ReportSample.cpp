// quarnel-report-sample GATEWAYS FILE.pdf: the printed report of a sample fleet, as a PDF.
// Opens no socket; the fleet is made up in SampleFleet.h.
#include "shell/print/GatewayReportPrinter.h"
#include "SampleFleet.h"

#include <QApplication>
#include <QTextStream>

namespace {

// The regional settings of a Danish installer's PC, so the sample looks the same everywhere.
class DanishLocale final : public quarnel::LocaleSettings
{
public:
    std::optional<quarnel::DateOrder> ShortDateOrder() const override { return quarnel::DateOrder::DayMonthYear; }
    std::optional<QString> DateSeparator() const override { return QStringLiteral("-"); }
    std::optional<QString> TimeSeparator() const override { return QStringLiteral(":"); }
    std::optional<bool> TwentyFourHourClock() const override { return true; }
};

} // namespace

int main(int argc, char* argv[])
{
    // Draws into a file only: no screen needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const int gateways = arguments.size() == 3 ? arguments[1].toInt(&ok) : 0;
    if (!ok || gateways < 0) {
        QTextStream(stderr) << "usage: quarnel-report-sample GATEWAYS FILE.pdf\n";
        return 2;
    }
    const DanishLocale locale;
    quarnel::ReportPrinterSeams seams;
    seams.locale = &locale;
    seams.content = [gateways]() { return quarnel::test::SampleReport(gateways); };
    quarnel::GatewayReportPrinter printer(std::move(seams));
    return printer.WritePdf(arguments[2]) ? 0 : 1;
}
