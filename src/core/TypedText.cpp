#include "core/TypedText.h"

#include <algorithm>

namespace TypedText {
namespace {

constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t LineSeparator = 0x2028;

// The characters a text document turns into a paragraph separator of its own (CR LF is one).
bool breaksParagraph(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(ParagraphSeparator) || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

// How far `value` and `shown` go together from their starts: stops after `shownEnd` shown
// characters or at the first that `value` does not account for. Returns both positions.
std::pair<qsizetype, qsizetype> walkForward(const QString& value, const QString& shown,
                                            qsizetype shownEnd)
{
    qsizetype v = 0;
    qsizetype s = 0;
    while (s < shownEnd && v < value.size()) {
        const QChar c = value.at(v);
        if (shown.at(s) == QChar(ParagraphSeparator) && breaksParagraph(c)) {
            v += c == u'\r' && v + 1 < value.size() && value.at(v + 1) == u'\n' ? 2 : 1;
        } else if (shown.at(s) == c) {
            ++v;
        } else {
            break;
        }
        ++s;
    }
    return {v, s};
}

// The same from the ends, down to `shownStart`.
std::pair<qsizetype, qsizetype> walkBackward(const QString& value, const QString& shown,
                                             qsizetype shownStart)
{
    qsizetype v = value.size();
    qsizetype s = shown.size();
    while (s > shownStart && v > 0) {
        const QChar c = value.at(v - 1);
        if (shown.at(s - 1) == QChar(ParagraphSeparator) && breaksParagraph(c)) {
            v -= c == u'\n' && v >= 2 && value.at(v - 2) == u'\r' ? 2 : 1;
        } else if (shown.at(s - 1) == c) {
            --v;
        } else {
            break;
        }
        --s;
    }
    return {v, s};
}

}  // namespace

QString Shown(const QString& value)
{
    // Written in place: every check of a note for a change derives this, and an append per
    // character cost more than the rest of the check.
    QString shown(value.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!breaksParagraph(c)) {
            out[n++] = c;
            continue;
        }
        out[n++] = QChar(ParagraphSeparator);
        if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == u'\n') ++i;
    }
    shown.truncate(n);
    return shown;
}

QString LineEnd(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\n') return QStringLiteral("\n");
        if (value.at(i) == u'\r') {
            return i + 1 < value.size() && value.at(i + 1) == u'\n' ? QStringLiteral("\r\n")
                                                                    : QStringLiteral("\r");
        }
    }
    return QStringLiteral("\n");
}

QString Merge(const QString& value, const QString& shown, const QString& now)
{
    // The stretch of `now` that differs from `shown`: what lies before it and after it is the
    // same in both.
    const qsizetype most = std::min(shown.size(), now.size());
    qsizetype head = 0;
    while (head < most && shown.at(head) == now.at(head)) ++head;
    qsizetype tail = 0;
    while (tail < most - head &&
           shown.at(shown.size() - 1 - tail) == now.at(now.size() - 1 - tail)) {
        ++tail;
    }
    if (head == shown.size() && head == now.size()) return value;

    // Where those same parts lie in the value. A part the value does not account for (a
    // control that showed something else) is taken from `now` instead.
    auto [valueHead, shownHead] = walkForward(value, shown, head);
    auto [valueTail, shownTail] =
        walkBackward(value, shown, std::max(shownHead, shown.size() - tail));
    valueTail = std::max(valueTail, valueHead);
    const qsizetype nowHead = shownHead;
    const qsizetype nowTail = now.size() - (shown.size() - shownTail);

    const QString lineEnd = LineEnd(value);
    QString merged;
    merged.reserve(valueHead + (nowTail - nowHead) + (value.size() - valueTail));
    merged.append(QStringView(value).first(valueHead));
    for (qsizetype i = nowHead; i < nowTail; ++i) {
        const QChar c = now.at(i);
        if (c == QChar(ParagraphSeparator) || c == QChar(LineSeparator)) {
            merged.append(lineEnd);
        } else {
            merged.append(c);
        }
    }
    merged.append(QStringView(value).sliced(valueTail));
    return merged;
}

}  // namespace TypedText
