#pragma once

#include <QString>

// Small stand-ins for the quick generator, kept in one place until the entry forms are wired
// to the generator library. Randomness comes from libsodium, with unbiased ranges.

// The default name of a new entry: "Name" and seven random digits, the first six of which
// make a number that does not begin with 0 ("Name" + one digit + 100000..999999).
QString QuickDefaultName();

// k random digits (k >= 2): one digit 0-9, then k - 1 digits of which the first is not 0.
QString QuickDigits(int k);

// A 12-character password of digits, upper-case and lower-case letters.
QString QuickPassword();
