#include "core/WrapChoice.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "core/SecretText.h"

namespace WrapChoice {
namespace {

// The characters after which a line always ends: no run goes past them.
bool endsLine(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The Hangul syllables and jamo that the layout's line breaker takes for letters, where the
// boundary finder would break between any two of them.
bool isKoreanLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F) ||
           (u >= 0xA960 && u <= 0xA97F) || (u >= 0xAC00 && u <= 0xD7FF);
}

bool hasLongRunIn(QStringView line)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line.data(), line.size());
    qsizetype from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - from > LongestWordRun) return true;
        from = at;
    }
    return false;
}

// Whether one line, with no line end in it, has a long run.
bool hasLongRun(QStringView line)
{
    if (line.size() <= LongestWordRun) return false;
    if (std::none_of(line.begin(), line.end(), isKoreanLetter)) return hasLongRunIn(line);
    // A copy with a Latin letter for each Korean one breaks where the layout does.
    QString asLaidOut = line.toString();
    std::replace_if(asLaidOut.begin(), asLaidOut.end(), isKoreanLetter, QChar(u'a'));
    const bool longRun = hasLongRunIn(asLaidOut);
    SecretText::Wipe(asLaidOut);
    return longRun;
}

}  // namespace

Wrap For(QStringView text)
{
    // Line by line: a line no longer than a run costs no more than the look for its end.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsLine(text[i])) continue;
        if (hasLongRun(text.sliced(start, i - start))) return Wrap::Anywhere;
        start = i + 1;
    }
    return Wrap::AtWordBoundaries;
}

}  // namespace WrapChoice
