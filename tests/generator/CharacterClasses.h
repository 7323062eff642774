#pragma once

#include <QString>

// The character classes as a user reads them on the generator window, written out here
// independently of the code under test.
namespace CharacterClasses {

inline const QString Digits = QStringLiteral("0123456789");
inline const QString Upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
inline const QString Lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
inline const QString Symbols = QStringLiteral("#!@^$%<>?[~");

inline bool OnlyFrom(const QString& text, const QString& alphabet)
{
    for (QChar c : text) {
        if (!alphabet.contains(c)) return false;
    }
    return true;
}

inline bool HasAny(const QString& text, const QString& alphabet)
{
    for (QChar c : text) {
        if (alphabet.contains(c)) return true;
    }
    return false;
}

}  // namespace CharacterClasses
