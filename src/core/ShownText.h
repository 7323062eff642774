#pragma once

#include <QByteArrayView>
#include <QString>

// What the program shows of a stored value. Laying out a whole megabyte of text froze the
// window for tens of seconds, so list cells, titles and messages show the head of a value
// only; the stored value and what is copied stay whole.
namespace ShownText {

// About three lines of a message box: enough to recognise any real name or address.
inline constexpr int MaxChars = 300;

// The value itself when it has at most `max` characters; otherwise its first `max`
// characters and "…". A surrogate pair is never split.
QString Elided(const QString& value, int max = MaxChars);
// The same for a value held as UTF-8, converting only the head of a long one.
QString ElidedUtf8(QByteArrayView utf8, int max = MaxChars);

}  // namespace ShownText
