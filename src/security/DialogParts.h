#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class BevelButton;
class Canvas;
class QLabel;
class QLineEdit;
class QPixmap;
class QWidget;

// The building blocks of the master password dialogs and notices: fixed-size windows with a
// close and a minimise box, and controls placed at their design rectangles.
namespace DialogParts {

enum class WindowKind {
    Document,  // at the toolkit's default position
    Floating,  // above the other windows, not modal, centred on the main screen
};

void SetUpWindow(QWidget& window, const char* name, QSize size, WindowKind kind);

// A plain-text label; size 0 keeps the toolkit's default text size.
QLabel* Label(QWidget& window, const char* name, const QString& text, QRect place, int size = 0,
              bool italic = false);

// A masked field without a length limit.
QLineEdit* PasswordField(QWidget& window, const char* name, QRect place);

// An icon over a caption in blue at size 11; it takes no keyboard focus and is never a
// default button.
BevelButton* IconButton(QWidget& window, const char* name, const char* caption,
                        const QPixmap* picture, QRect place, bool toggle = false);

Canvas* Picture(QWidget& window, const char* name, const QPixmap* picture, QRect place);

}  // namespace DialogParts
