#include "platform/DesignText.h"

#include <QFontMetrics>
#include <QLabel>

QFont DesignFont(QFont font, int points, bool bold)
{
    if (points > 0) font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

void FitCaption(QLabel* label)
{
    QFont font = label->font();
    if (font.pixelSize() <= 0) font.setPixelSize(QFontMetrics(font).height());
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}
