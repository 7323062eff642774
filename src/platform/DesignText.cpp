/*
 * Sizes fonts in pixels and shrinks captions to their label's width, so a label needs its text and
 * geometry before it is fitted.
 */
#include "platform/DesignText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <algorithm>

QFont DesignFont(QFont font, int points, bool bold)
{
    if (points > 0) font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

namespace {

int widestLine(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

}  // namespace

void FitCaption(QLabel* label)
{
    QFont font = label->font();
    // A font sized in points reports -1 pixels, so the line height serves as the start.
    if (font.pixelSize() <= 0) font.setPixelSize(QFontMetrics(font).height());
    // At 8 pixels the shrinking stops, even if the caption is still too wide.
    while (font.pixelSize() > 8 && widestLine(font, label->text()) > label->width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}
