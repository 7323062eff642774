/*
 * Centres a window by its size without the title bar, in the screen area that panels leave free.
 */
#include "platform/WindowKinds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowKinds {

void CentreOnMainScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

}  // namespace WindowKinds
