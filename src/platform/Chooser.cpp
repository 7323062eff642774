#include "platform/Chooser.h"

#include <QWheelEvent>

Chooser::Chooser(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void Chooser::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
