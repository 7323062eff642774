#pragma once

#include <QString>

// The one way this program makes passwords and random digit strings. Every character is drawn
// uniformly, by libsodium's CSPRNG with unbiased ranges, from the whole alphabet it may come
// from; nothing is kept between calls.
namespace PasswordGenerator {

constexpr int MinLength = 1;
constexpr int MaxLength = 40;

}  // namespace PasswordGenerator

// A password of exactly n characters (n from 1 to 40) from the union of the chosen classes:
// digits "0"-"9", "A"-"Z", "a"-"z" and the symbols "#!@^$%<>?[~". Whenever n is at least the
// number of chosen classes, each chosen class appears at least once. The empty text when no
// class is chosen or n lies outside 1..40.
QString GeneratePassword(int n, bool number, bool uppercase, bool lowercase, bool symbols);

// n decimal digits (n from 1 to 40), each uniform over "0"-"9"; the empty text otherwise.
QString RandomDigitString(int n);
