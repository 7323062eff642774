/*
 * Gives a window, its name label, its name field and its icon buttons a fixed look. Each function
 * changes only the widget passed in and keeps no state, so the caller creates the widgets and
 * picks the order of calls.
 */
#include "browse/GroupWindowParts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <limits>

#include "platform/BevelButton.h"
#include "platform/DesignText.h"

namespace GroupWindowParts {

void SetUpWindow(QWidget& window, const char* name, QSize size)
{
    // CustomizeWindowHint drops the default hints, so no maximize button appears on a window of
    // fixed size.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window.setObjectName(QLatin1String(name));
    window.setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a free area of 1920 by 1040 at 0,0, a 400 by 200 window lands at 760,420.
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void NameLabel(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("Group Name:"));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colors);
    FitCaption(label);
}

void NameField(QLineEdit* field)
{
    QPalette colors = field->palette();
    // Text and background are set together, so a dark theme cannot leave black on black.
    colors.setColor(QPalette::Text, Qt::black);
    colors.setColor(QPalette::Base, Qt::white);
    field->setPalette(colors);
    field->setFrame(true);
    field->setEchoMode(QLineEdit::Normal);
    // QLineEdit stops at 32767 characters by default, which would cut a longer name.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setFocus();
}

void IconButton(BevelButton* button, const QString& caption, const QPixmap* picture)
{
    button->SetLook(BevelButton::Look::Toolbar);
    button->setText(caption);
    button->SetPicture(picture);
    button->SetCaptionColor(QColor(0x00, 0x40, 0x80));
    button->setFont(DesignFont(button->font(), 11));
}

}  // namespace GroupWindowParts
