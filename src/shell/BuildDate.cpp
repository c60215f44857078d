/*
 * Turns the compiler's build date text into year, month and day numbers and keeps them in the
 * shared BuildDate record. ParseBuildDate tries English month names first, then Danish ones, then
 * Danish again with a full stop added after the month; ReadBuildDate feeds it the compiler's own
 * date.
 */
#include "shell/BuildDate.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace quarnel {

BuildDateRecord BuildDate;

namespace {

// Tries the short month name, then the full one; an invalid QDate means neither format matched.
QDate ParseWith(const QLocale& locale, const QString& text)
{
    for (const QString& format : {QStringLiteral("MMM d yyyy"), QStringLiteral("MMMM d yyyy")}) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid()) {
            return date;
        }
    }
    return {};
}

} // namespace

BuildDateRecord ParseBuildDate(std::string_view text)
{
    // simplified() collapses runs of whitespace, so a space-padded day such as "Jun  2 2020"
    // becomes "Jun 2 2020" and matches the "d" of the formats.
    const QString simplified =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).simplified();
    QDate date = ParseWith(QLocale(QLocale::English, QLocale::UnitedStates), simplified);
    if (!date.isValid()) {
        // Danish abbreviations may be written with or without their trailing full stop.
        date = ParseWith(QLocale(QLocale::Danish, QLocale::Denmark), simplified);
        if (!date.isValid()) {
            QString dotted = simplified;
            const qsizetype space = dotted.indexOf(QLatin1Char(' '));
            // A dot is inserted only when some text comes before the first space and that text
            // does not already end in one: "okt 5 2020" is retried as "okt. 5 2020".
            if (space > 0 && dotted.at(space - 1) != QLatin1Char('.')) {
                dotted.insert(space, QLatin1Char('.'));
                date = ParseWith(QLocale(QLocale::Danish, QLocale::Denmark), dotted);
            }
        }
    }
    if (!date.isValid()) {
        // The default record keeps -1 in every field, which tells readers that the date is
        // unknown.
        return {};
    }
    return {date.year(), date.month(), date.day()};
}

void ReadBuildDate()
{
    BuildDate = ParseBuildDate(__DATE__);
}

} // namespace quarnel
