/*
 * Finds how far the number at the front of a text reaches, converts just that prefix, and for a
 * length cuts the result to an int.
 */
#include "generator/LengthText.h"

#include <cmath>
#include <limits>

namespace LengthText {

double ReadNumber(const QString& text)
{
    qsizetype at = 0;
    const qsizetype end = text.size();
    while (at < end && text.at(at).isSpace()) ++at;
    const qsizetype start = at;
    if (at < end && (text.at(at) == u'+' || text.at(at) == u'-')) ++at;
    // Counts digits on both sides of the point: "5." and ".5" are numbers, while "-" or "." alone
    // has no digit and reads as 0.
    qsizetype digits = 0;
    auto skipDigits = [&] {
        while (at < end && text.at(at) >= u'0' && text.at(at) <= u'9') {
            ++at;
            ++digits;
        }
    };
    skipDigits();
    if (at < end && text.at(at) == u'.') {
        ++at;
        skipDigits();
    }
    // The prefix is a plain decimal number by now, which QString reads the same in any locale.
    return digits == 0 ? 0 : QStringView(text).mid(start, at - start).toDouble();
}

int ReadLength(const QString& text)
{
    const double whole = std::trunc(ReadNumber(text));
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // The limits are tested before the cast, since converting a double outside int's range is
    // undefined: "99999999999" gives 2147483647.
    if (whole <= lowest) return std::numeric_limits<int>::min();
    if (whole >= highest) return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

}  // namespace LengthText
