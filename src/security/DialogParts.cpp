/*
 * Builds fixed-size windows and their controls without layouts. Each control is created as a child
 * of the window passed in, which deletes it, so callers use the returned pointer without owning
 * it. Places are rectangles in the window's own coordinates.
 */
#include "security/DialogParts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <limits>

#include "platform/BevelButton.h"
#include "platform/Canvas.h"
#include "platform/DesignText.h"

namespace DialogParts {

void SetUpWindow(QWidget& window, const char* name, QSize size, WindowKind kind)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    if (kind == WindowKind::Floating) flags |= Qt::WindowStaysOnTopHint;
    // Changing the flags hides a window that is already shown, so set it up before showing it.
    window.setWindowFlags(flags);
    window.setObjectName(QLatin1String(name));
    window.setFixedSize(size);
    if (kind != WindowKind::Floating) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a free area of 1920 by 1040 at the origin, a 400 by 200 window lands at 760, 420.
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

QLabel* Label(QWidget& window, const char* name, const QString& text, QRect place, int size,
              bool italic)
{
    auto* label = new QLabel(&window);
    label->setObjectName(QLatin1String(name));
    // Set before the text, so that markup characters in it appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(place);
    QFont font = DesignFont(label->font(), size);
    font.setItalic(italic);
    label->setFont(font);
    FitCaption(label);
    QPalette colors = label->palette();
    // Fixed black, whatever text colour the desktop theme sets.
    colors.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colors);
    return label;
}

QLineEdit* PasswordField(QWidget& window, const char* name, QRect place)
{
    auto* field = new QLineEdit(&window);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    field->setEchoMode(QLineEdit::Password);
    // The toolkit's default limit of 32767 characters would cut a longer password without notice.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

BevelButton* IconButton(QWidget& window, const char* name, const char* caption,
                        const QPixmap* picture, QRect place, bool toggle)
{
    auto* button = new BevelButton(&window);
    button->setObjectName(QLatin1String(name));
    button->SetLook(BevelButton::Look::Toolbar);
    // Captions are read as Latin-1: a UTF-8 literal with accents would show wrong characters.
    button->setText(QString::fromLatin1(caption));
    button->SetPicture(picture);
    button->SetCaptionColor(QColor::fromRgb(0x004080));
    button->setFont(DesignFont(button->font(), 11));
    button->setCheckable(toggle);
    button->setGeometry(place);
    return button;
}

Canvas* Picture(QWidget& window, const char* name, const QPixmap* picture, QRect place)
{
    auto* canvas = new Canvas(&window);
    canvas->setObjectName(QLatin1String(name));
    canvas->SetBackdrop(picture);
    canvas->setGeometry(place);
    return canvas;
}

}  // namespace DialogParts
