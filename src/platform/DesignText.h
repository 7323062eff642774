#pragma once

#include <QFont>

class QLabel;

// The layouts give text sizes in points of a 72 dpi screen, that is in pixels: a pixel size
// keeps 11 point text inside its 16 pixel label on any screen.
QFont DesignFont(QFont font, int points, bool bold = false);

// The design's fonts may be narrower than the ones this machine has: a fixed caption that
// would not fit its label is made smaller until it does, rather than cut off. A caption of
// several lines fits by its widest line.
void FitCaption(QLabel* label);
