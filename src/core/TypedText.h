#pragma once

#include <QString>

// What a text control's text stands for when it is written back. A text area does not give
// back the value it was given: its document turns CR LF, a lone CR, LF and U+2029 into one
// paragraph separator (U+2029 in its raw text), and its plain-text export turns those into LF
// and a no-break space into a space. So the value written is the value as loaded with only
// what the person changed put in: the stretch where the area's raw text now differs from its
// raw text right after the load. Outside that stretch every character is the loaded one;
// inside it, a paragraph or line separator becomes the value's own line end.
namespace TypedText {

// What a text area's document holds for `value` (its raw text): each line end (CR LF, a lone
// CR, LF, U+2029, U+FDD0, U+FDD1) one paragraph separator, every other character as it is.
QString Shown(const QString& value);

// The line end a value uses: its first CR LF, CR or LF; LF for a value with none.
QString LineEnd(const QString& value);

// `value` as loaded, with `now` (the area's raw text now) in place of `shown` (the area's raw
// text right after `value` was shown in it). `now` equal to `shown` gives `value` exactly.
QString Merge(const QString& value, const QString& shown, const QString& now);

}  // namespace TypedText
