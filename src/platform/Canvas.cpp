/*
 * Keeps only a pointer to the backdrop and reads it at each paint, so the picture must outlive its
 * use here or be replaced first.
 */
#include "platform/Canvas.h"

#include <QPainter>
#include <QPixmap>

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::SetBackdrop(const QPixmap* picture, bool tiled)
{
    m_backdrop = picture;
    m_tiled = tiled;
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    if (m_backdrop == nullptr || m_backdrop->isNull()) return;
    QPainter painter(this);
    if (m_tiled) {
        painter.drawTiledPixmap(rect(), *m_backdrop);
    } else {
        painter.drawPixmap(0, 0, *m_backdrop);
    }
}
