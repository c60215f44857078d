#pragma once

#include <optional>
#include <QDateTime>
#include <QString>
#include <string>

namespace quarnel {

enum class DateOrder
{
    MonthDayYear,
    DayMonthYear,
    YearMonthDay,
};

// The user's regional date and time settings, read anew on every call. Each is empty when the
// platform cannot say.
class LocaleSettings
{
public:
    virtual ~LocaleSettings() = default;
    virtual std::optional<DateOrder> ShortDateOrder() const = 0;
    virtual std::optional<QString> DateSeparator() const = 0;
    virtual std::optional<QString> TimeSeparator() const = 0;
    // True for a 24-hour clock. The stamp is always on the 24-hour clock; a time pattern is only
    // made when the platform answers this too.
    virtual std::optional<bool> TwentyFourHourClock() const = 0;
};

// The settings of the platform's system locale (QLocale::system(), which on Windows reflects the
// user's regional settings).
class SystemLocaleSettings final : public LocaleSettings
{
public:
    std::optional<DateOrder> ShortDateOrder() const override;
    std::optional<QString> DateSeparator() const override;
    std::optional<QString> TimeSeparator() const override;
    std::optional<bool> TwentyFourHourClock() const override;
};

// Reads order and separators from Qt's date and time format texts ("dd.MM.yyyy", "h:mm AP");
// exposed for the tests.
std::optional<DateOrder> DateOrderOfFormat(const QString& format);
std::optional<QString> SeparatorOfFormat(const QString& format, QChar firstField);

// The print time stamp's pattern, in strftime's conventions: day, month and two-digit year in the
// user's order with the user's date separator, two spaces, then hour, minute and second on the
// 24-hour clock with the user's time separator ("%d-%m-%y  %H:%M:%S"). Rebuilt at every print
// job; a setting the platform cannot give leaves that half of the pattern as it was.
class TimestampFormat
{
public:
    static constexpr int SEPARATOR_LIMIT = 3; // characters of a separator that are used

    void Rebuild(const LocaleSettings& locale);
    std::string Pattern() const { return m_datePattern + "  " + m_timePattern; }
    QString Format(const QDateTime& localTime) const;

private:
    std::string m_datePattern = "%d-%m-%y";
    std::string m_timePattern = "%H:%M:%S";
};

} // namespace quarnel
