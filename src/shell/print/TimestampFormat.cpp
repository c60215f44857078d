/*
 * Reads the date order and separators from the system locale's short Qt format texts and turns
 * them into an strftime pattern that Format fills from a local date and time. The format texts are
 * scanned only outside quoted literals: the first field letter gives the order, and the text after
 * its first run gives the separator. Rebuild replaces a half of the pattern only when every piece
 * that half needs is known.
 */
#include "shell/print/TimestampFormat.h"

#include <array>
#include <ctime>
#include <QLocale>

namespace quarnel {

namespace {

// A separator as pattern text: at most three characters, and a '%' stays a '%'.
std::string PatternText(QString separator)
{
    // Longer separators keep only their first three characters, and a "%" becomes "%%" so that
    // strftime prints it instead of reading it as a conversion.
    separator.truncate(TimestampFormat::SEPARATOR_LIMIT);
    return separator.replace(QLatin1Char('%'), QStringLiteral("%%")).toStdString();
}

// Calls `visit` for every character of a Qt date/time format outside quoted literal text.
template <typename Visit>
void ForEachFieldCharacter(const QString& format, Visit visit)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A quote toggles literal text; a doubled quote toggles twice and so leaves the state as
        // it was.
        if (format.at(i) == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && !visit(i, format.at(i))) {
            return;
        }
    }
}

} // namespace

std::optional<DateOrder> DateOrderOfFormat(const QString& format)
{
    std::optional<DateOrder> order;
    ForEachFieldCharacter(format, [&order](qsizetype, QChar c) {
        if (c == QLatin1Char('d')) {
            order = DateOrder::DayMonthYear;
        } else if (c == QLatin1Char('M')) {
            order = DateOrder::MonthDayYear;
        } else if (c == QLatin1Char('y')) {
            order = DateOrder::YearMonthDay;
        }
        // Returning false stops at the first d, M or y, so only that letter decides the order:
        // "yyyy-MM-dd" gives YearMonthDay.
        return !order;
    });
    return order;
}

std::optional<QString> SeparatorOfFormat(const QString& format, QChar firstField)
{
    // The text between the first run of `firstField` letters and the next letter.
    QString separator;
    bool inField = false;
    bool done = false;
    // Trace for "dd.MM.yyyy" and 'd': the first d opens the field, the second is skipped while the
    // separator is still empty, '.' is kept, and M ends the scan with ".". A quoted separator is
    // never seen: "dd'.'MM" ends at M with nothing kept and gives no separator.
    ForEachFieldCharacter(format, [&](qsizetype, QChar c) {
        if (!inField) {
            inField = c.toLower() == firstField.toLower();
            return true;
        }
        if (c.toLower() == firstField.toLower() && separator.isEmpty()) {
            return true;
        }
        if (c.isLetter()) {
            done = true;
            return false;
        }
        separator.append(c);
        return true;
    });
    if (!done || separator.isEmpty()) {
        return std::nullopt;
    }
    return separator;
}

std::optional<DateOrder> SystemLocaleSettings::ShortDateOrder() const
{
    return DateOrderOfFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
}

std::optional<QString> SystemLocaleSettings::DateSeparator() const
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    const std::optional<DateOrder> order = DateOrderOfFormat(format);
    if (!order) {
        return std::nullopt;
    }
    const QChar first = *order == DateOrder::DayMonthYear   ? QLatin1Char('d')
                        : *order == DateOrder::MonthDayYear ? QLatin1Char('M')
                                                            : QLatin1Char('y');
    return SeparatorOfFormat(format, first);
}

std::optional<QString> SystemLocaleSettings::TimeSeparator() const
{
    return SeparatorOfFormat(QLocale::system().timeFormat(QLocale::ShortFormat), QLatin1Char('h'));
}

// This always answers, so in Rebuild the time half depends only on the separator.
std::optional<bool> SystemLocaleSettings::TwentyFourHourClock() const
{
    // "AP" or "ap" marks a 12-hour clock in Qt's format texts.
    return !QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

void TimestampFormat::Rebuild(const LocaleSettings& locale)
{
    const std::optional<DateOrder> order = locale.ShortDateOrder();
    const std::optional<QString> dateSeparator = locale.DateSeparator();
    if (order && dateSeparator) {
        const std::string s = PatternText(*dateSeparator);
        switch (*order) {
        case DateOrder::MonthDayYear:
            m_datePattern = "%m" + s + "%d" + s + "%y";
            break;
        case DateOrder::DayMonthYear:
            m_datePattern = "%d" + s + "%m" + s + "%y";
            break;
        case DateOrder::YearMonthDay:
            m_datePattern = "%y" + s + "%m" + s + "%d";
            break;
        }
    }
    const std::optional<QString> timeSeparator = locale.TimeSeparator();
    // The optional is tested for holding an answer, not for being true: a 12-hour answer still
    // builds the 24-hour pattern.
    if (timeSeparator && locale.TwentyFourHourClock()) {
        const std::string s = PatternText(*timeSeparator);
        m_timePattern = "%H" + s + "%M" + s + "%S";
    }
}

QString TimestampFormat::Format(const QDateTime& localTime) const
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // The fields are set by hand, so no time zone conversion happens; tm_year counts from 1900 and
    // tm_mon from zero, and weekday and day of year stay zero, which these patterns never read.
    std::tm fields{};
    fields.tm_year = date.year() - 1900;
    fields.tm_mon = date.month() - 1;
    fields.tm_mday = date.day();
    fields.tm_hour = time.hour();
    fields.tm_min = time.minute();
    fields.tm_sec = time.second();
    fields.tm_isdst = -1;
    std::array<char, 128> text{};
    // strftime returns zero when the text does not fit in 128 bytes, and that gives an empty
    // string.
    const std::size_t length = std::strftime(text.data(), text.size(), Pattern().c_str(), &fields);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(length));
}

} // namespace quarnel
