#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// A one-line black label at its design rectangle. Its text is always shown as plain text,
// since some labels show what the user or a store supplied.
QLabel* DesignLabel(QWidget* parent, const char* name, const QString& text, QRect rect);
