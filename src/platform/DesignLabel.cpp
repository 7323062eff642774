/*
 * Builds a label owned by its parent, with the plain format set before the text so markup is never
 * interpreted.
 */
#include "platform/DesignLabel.h"

#include <QLabel>

QLabel* DesignLabel(QWidget* parent, const char* name, const QString& text, QRect rect)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(rect);
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}
