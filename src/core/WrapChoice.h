#pragma once

#include <QStringView>

// How a note area wraps a text. A line with no break opportunity is laid out in time quadratic
// in its length when wrapped at word boundaries (a megabyte froze the window for minutes), so a
// text with a long run between break opportunities is wrapped anywhere instead, which costs
// time in proportion to its size.
namespace WrapChoice {

enum class Wrap { AtWordBoundaries, Anywhere };

// The longest run between two break opportunities that is still wrapped at word boundaries.
inline constexpr qsizetype LongestWordRun = 1000;

// Anywhere when the text has a longer run. A break opportunity is one as the layout's own line
// breaker finds it: a no-break space, a word joiner or a no-break hyphen joins, and Korean
// letters join as Latin ones do (the layout breaks Korean at spaces only).
Wrap For(QStringView text);

}  // namespace WrapChoice
