#include "core/ShownText.h"

namespace ShownText {

QString Elided(const QString& value, int max)
{
    if (value.size() <= max) return value;
    qsizetype cut = max;
    if (cut > 0 && value.at(cut - 1).isHighSurrogate()) --cut;
    return value.left(cut) + QChar(0x2026);
}

QString ElidedUtf8(QByteArrayView utf8, int max)
{
    // A character takes at most four bytes, so this head holds more than `max` of them.
    const qsizetype headBytes = qsizetype(max) * 4 + 4;
    if (utf8.size() <= headBytes) return Elided(QString::fromUtf8(utf8), max);
    qsizetype cut = headBytes;
    while (cut > 0 && (static_cast<uchar>(utf8.at(cut)) & 0xC0) == 0x80) --cut;
    return Elided(QString::fromUtf8(utf8.first(cut)), max);
}

}  // namespace ShownText
