#include "platform/AnchorLayout.h"

#include <QEvent>
#include <QWidget>

AnchorLayout::AnchorLayout(QWidget* area, QSize design) : QObject(area), m_area(area), m_design(design)
{
    area->installEventFilter(this);
}

void AnchorLayout::Add(QWidget* control, QRect designRect, int locks)
{
    m_anchors.push_back({control, designRect, locks});
    control->setGeometry(Place(designRect, locks, m_design, m_area->size()));
}

QRect AnchorLayout::Place(QRect r, int locks, QSize design, QSize area)
{
    const int dx = area.width() - design.width();
    const int dy = area.height() - design.height();
    int left = r.x();
    int width = r.width();
    if ((locks & Right) != 0) {
        if ((locks & Left) != 0) {
            width += dx;
        } else {
            left += dx;
        }
    }
    int top = r.y();
    int height = r.height();
    if ((locks & Bottom) != 0) {
        if ((locks & Top) != 0) {
            height += dy;
        } else {
            top += dy;
        }
    }
    return {left, top, std::max(0, width), std::max(0, height)};
}

QRect AnchorLayout::DesignRect(const QWidget* control) const
{
    for (const Anchor& anchor : m_anchors) {
        if (anchor.control == control) return anchor.design;
    }
    return {};
}

void AnchorLayout::Apply()
{
    for (const Anchor& anchor : m_anchors) {
        if (anchor.control) {
            anchor.control->setGeometry(Place(anchor.design, anchor.locks, m_design, m_area->size()));
        }
    }
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) Apply();
    return false;
}
