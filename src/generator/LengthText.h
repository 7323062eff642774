#pragma once

#include <QString>

// How the generator window reads its Length text, the same for its cap and for Generate:
// the decimal number at the start of the text (blanks, an optional sign, digits, an optional
// point and more digits); the rest of the text is ignored, and a text that starts with no
// number reads as 0. So "12" is 12, " 40.5" is 40.5, "7 chars" is 7, "" and "abc" are 0.
namespace LengthText {

double ReadNumber(const QString& text);

// ReadNumber cut to a whole number toward zero (39.5 gives 39), held within a signed 32-bit
// whole number.
int ReadLength(const QString& text);

}  // namespace LengthText
