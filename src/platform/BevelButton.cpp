/*
 * Each look sets caption style, icon size and raising together, so switching looks leaves nothing
 * behind from the last one.
 */
#include "platform/BevelButton.h"

#include <QIcon>
#include <QPixmap>

BevelButton::BevelButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    SetLook(Look::Editor);
}

void BevelButton::SetLook(Look look)
{
    switch (look) {
    case Look::Toolbar:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(24, 24));
        setAutoRaise(false);
        break;
    case Look::Editor:
    case Look::Strip:
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIconSize(QSize(16, 16));
        setAutoRaise(false);
        break;
    case Look::Plain:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(16, 16));
        setAutoRaise(true);
        break;
    }
}

void BevelButton::SetPicture(const QPixmap* picture)
{
    // The pointer is kept for comparing by identity; the icon holds its own share of the pixmap.
    m_picture = picture;
    setIcon(picture != nullptr ? QIcon(*picture) : QIcon());
}

void BevelButton::SetCaptionColor(const QColor& color)
{
    // Changing a copy of the current palette leaves its other colours as they were.
    QPalette colors = palette();
    colors.setColor(QPalette::ButtonText, color);
    setPalette(colors);
}
