// The print time stamp made from the user's regional settings, through a locale seam.
#include "shell/print/TimestampFormat.h"

#include <QTest>

using namespace quarnel;

namespace {

// A locale whose answers the tests set directly; resetting a field to empty stands for a setting
// that cannot be read.
class FakeLocale final : public LocaleSettings
{
public:
    std::optional<DateOrder> ShortDateOrder() const override { return order; }
    std::optional<QString> DateSeparator() const override { return dateSeparator; }
    std::optional<QString> TimeSeparator() const override { return timeSeparator; }
    std::optional<bool> TwentyFourHourClock() const override { return twentyFourHour; }

    std::optional<DateOrder> order = DateOrder::DayMonthYear;
    std::optional<QString> dateSeparator = QStringLiteral("-");
    std::optional<QString> timeSeparator = QStringLiteral(":");
    std::optional<bool> twentyFourHour = true;
};

// Day, month, two-digit year and hour are all different, so any change in field order shows in the
// stamp.
const QDateTime EXAMPLE(QDate(2020, 6, 12), QTime(14, 3, 59));

} // namespace

// Needed so DateOrder can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DateOrder)

class TestTimestampFormat final : public QObject
{
    Q_OBJECT

private slots:
    void stampFollowsTheLocale_data()
    {
        QTest::addColumn<DateOrder>("order");
        QTest::addColumn<QString>("dateSeparator");
        QTest::addColumn<QString>("timeSeparator");
        QTest::addColumn<bool>("twentyFourHour");
        QTest::addColumn<QString>("stamp");
        // The date and the time are always joined by two spaces, whatever the separators are.
        QTest::newRow("day-month-year, - and :") << DateOrder::DayMonthYear << "-" << ":" << true
                                                 << "12-06-20  14:03:59";
        QTest::newRow("day-month-year, . and :") << DateOrder::DayMonthYear << "." << ":" << true
                                                 << "12.06.20  14:03:59";
        QTest::newRow("month-day-year") << DateOrder::MonthDayYear << "/" << ":" << true << "06/12/20  14:03:59";
        QTest::newRow("year-month-day, . in the time") << DateOrder::YearMonthDay << "-" << "." << true
                                                       << "20-06-12  14.03.59";
        // The twelve-hour setting is read but not followed: the expected stamp uses %H, so 14
        // stays 14.
        QTest::newRow("a 12-hour locale still gets the 24-hour clock")
            << DateOrder::MonthDayYear << "/" << ":" << false << "06/12/20  14:03:59";
        // Only the first three characters of " / x" are kept, so each date separator is " / ".
        QTest::newRow("separators cut to three characters") << DateOrder::DayMonthYear << " / x" << ":" << true
                                                            << "12 / 06 / 20  14:03:59";
        // Pattern() uses % directives, so a % separator has to come out as a literal sign in the
        // stamp.
        QTest::newRow("a percent sign is text") << DateOrder::DayMonthYear << "%" << ":" << true
                                                << "12%06%20  14:03:59";
    }
    void stampFollowsTheLocale()
    {
        QFETCH(DateOrder, order);
        QFETCH(QString, dateSeparator);
        QFETCH(QString, timeSeparator);
        QFETCH(bool, twentyFourHour);
        QFETCH(QString, stamp);
        FakeLocale locale;
        locale.order = order;
        locale.dateSeparator = dateSeparator;
        locale.timeSeparator = timeSeparator;
        locale.twentyFourHour = twentyFourHour;
        TimestampFormat format;
        // Format uses the pattern from the latest Rebuild, so a new job must call Rebuild for a
        // locale change to take effect.
        format.Rebuild(locale);
        QCOMPARE(format.Format(EXAMPLE), stamp);
    }

    void aLocaleChangeBetweenTwoJobsShowsInTheSecond()
    {
        FakeLocale locale;
        TimestampFormat format;
        format.Rebuild(locale);
        QCOMPARE(format.Format(EXAMPLE), QStringLiteral("12-06-20  14:03:59"));
        // Changes the separator on the same locale object, as a settings change between two print
        // jobs would.
        locale.dateSeparator = QStringLiteral(".");
        format.Rebuild(locale);
        QCOMPARE(format.Format(EXAMPLE), QStringLiteral("12.06.20  14:03:59"));
    }

    void unreadableSettingsKeepThePreviousPattern()
    {
        FakeLocale locale;
        TimestampFormat format;
        // With the order and the clock unreadable, the first Rebuild has nothing to go on and
        // keeps the starting pattern.
        locale.order.reset();
        locale.twentyFourHour.reset();
        format.Rebuild(locale);
        QCOMPARE(format.Pattern(), std::string("%d-%m-%y  %H:%M:%S")); // the first pattern

        locale.order = DateOrder::YearMonthDay;
        locale.twentyFourHour = true;
        locale.timeSeparator = QStringLiteral(".");
        format.Rebuild(locale);
        // Here both separators are unreadable, so this Rebuild must leave the year-first pattern
        // from the one before unchanged.
        locale.dateSeparator.reset();
        locale.timeSeparator.reset();
        format.Rebuild(locale);
        QCOMPARE(format.Pattern(), std::string("%y-%m-%d  %H.%M.%S"));
    }

    void qtFormatTextsGiveOrderAndSeparator_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("order"); // -1: none
        QTest::addColumn<QString>("separator");
        // The field whose following separator is read. 'h' finds the hour whether it is written h
        // or HH.
        QTest::addColumn<QChar>("firstField");
        QTest::newRow("Danish date") << "dd.MM.yyyy" << int(DateOrder::DayMonthYear) << "." << QChar('d');
        QTest::newRow("US date") << "M/d/yy" << int(DateOrder::MonthDayYear) << "/" << QChar('M');
        QTest::newRow("ISO date") << "yyyy-MM-dd" << int(DateOrder::YearMonthDay) << "-" << QChar('y');
        // Quoted text is skipped when finding the order, and the separator runs up to the next
        // field, so here it is ". " with its space.
        QTest::newRow("quoted text skipped") << "'den' d. MMM yyyy" << int(DateOrder::DayMonthYear) << ". "
                                             << QChar('d');
        QTest::newRow("24-hour time") << "HH:mm" << -1 << ":" << QChar('h');
        QTest::newRow("12-hour time") << "h:mm AP" << -1 << ":" << QChar('h');
        QTest::newRow("Danish time") << "HH.mm" << -1 << "." << QChar('h');
        // With no separator, nullopt and an empty string both compare equal to "", because of the
        // value_or below.
        QTest::newRow("no separator") << "HHmm" << -1 << "" << QChar('h');
    }
    void qtFormatTextsGiveOrderAndSeparator()
    {
        QFETCH(QString, format);
        QFETCH(int, order);
        QFETCH(QString, separator);
        QFETCH(QChar, firstField);
        const std::optional<DateOrder> readOrder = DateOrderOfFormat(format);
        // Time formats carry -1 because they have no date order, so only their separator is
        // checked.
        if (order >= 0) {
            QVERIFY(readOrder.has_value());
            QCOMPARE(int(*readOrder), order);
        }
        QCOMPARE(SeparatorOfFormat(format, firstField).value_or(QString()), separator);
    }
};

QTEST_MAIN(TestTimestampFormat)
#include "TestTimestampFormat.moc"
