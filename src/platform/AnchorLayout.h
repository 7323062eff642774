#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Keeps controls at their design rectangles, moved and stretched by the window edges they are
// locked to. Every placement is computed afresh from the design rectangle and the area's
// current size, so any round trip of resizes returns each control exactly to its design place.
class AnchorLayout : public QObject {
public:
    enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // area: the widget whose size the locks follow; design: its size in the design.
    AnchorLayout(QWidget* area, QSize design);

    void Add(QWidget* control, QRect designRect, int locks);
    // The rectangle of a design rectangle with those locks for an area of the given size.
    static QRect Place(QRect designRect, int locks, QSize design, QSize area);
    QRect DesignRect(const QWidget* control) const;
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QPointer<QWidget> control;
        QRect design;
        int locks;
    };
    QWidget* m_area;
    QSize m_design;
    std::vector<Anchor> m_anchors;
};

// Short names of the locks, for the layout tables of the windows.
namespace AnchorLocks {
inline constexpr int L = AnchorLayout::Left;
inline constexpr int T = AnchorLayout::Top;
inline constexpr int R = AnchorLayout::Right;
inline constexpr int B = AnchorLayout::Bottom;
}  // namespace AnchorLocks
