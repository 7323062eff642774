/*
 * Add stores a control with its design rectangle and locks and places it at once. From then on the
 * event filter on the area runs Apply at each resize, which places every control again through
 * Place.
 */
#include "platform/AnchorLayout.h"

#include <QEvent>
#include <QWidget>

AnchorLayout::AnchorLayout(QWidget* area, QSize design)
    : QObject(area), m_area(area), m_design(design)
{
    area->installEventFilter(this);
}

void AnchorLayout::Add(QWidget* control, QRect designRect, int locks)
{
    m_anchors.push_back({control, designRect, locks});
    control->setGeometry(Place(designRect, locks, m_design, m_area->size()));
}

namespace {

// One axis of the lock rule: locked to both edges stretches, to the far edge alone moves.
std::pair<int, int> follow(int start, int length, bool nearLock, bool farLock, int growth)
{
    // With growth 50, a start of 10 and a length of 100: both locks give 10 and 150, the far lock
    // alone 60 and 100.
    if (!farLock) return {start, length};
    return nearLock ? std::pair{start, length + growth} : std::pair{start + growth, length};
}

}  // namespace

QRect AnchorLayout::Place(QRect r, int locks, QSize design, QSize area)
{
    const auto [left, width] = follow(r.x(), r.width(), (locks & Left) != 0, (locks & Right) != 0,
                                      area.width() - design.width());
    const auto [top, height] = follow(r.y(), r.height(), (locks & Top) != 0, (locks & Bottom) != 0,
                                      area.height() - design.height());
    // A smaller area makes the growth negative: a control 30 wide, locked left and right, would be
    // -20 wide at growth -50.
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
        // The pointer turns null once its control is destroyed; the entry stays and is skipped.
        if (anchor.control) {
            anchor.control->setGeometry(
                Place(anchor.design, anchor.locks, m_design, m_area->size()));
        }
    }
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) Apply();
    return false;
}
