#pragma once

#include <Qt>

class QWidget;

// The window kinds of the layouts, as toolkit flags, and their placements.
namespace WindowKinds {

// A document window with a close box and a minimise box, and no maximise box.
inline constexpr Qt::WindowFlags NoMaximise = Qt::Window | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                              Qt::WindowMinimizeButtonHint;
// The same with a maximise box.
inline constexpr Qt::WindowFlags Document = NoMaximise | Qt::WindowMaximizeButtonHint;

// The largest size the layouts allow a resizable window.
inline constexpr int MaxSize = 32000;

// Moves the window so that it is centred on the main screen.
void CentreOnMainScreen(QWidget& window);

}  // namespace WindowKinds
