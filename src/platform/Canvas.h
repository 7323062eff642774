#pragma once

#include <QWidget>

class QPixmap;

// A surface that paints a backdrop picture from its top-left corner, once or repeated across
// and down to fill it. It takes no focus and has no events of its own.
class Canvas : public QWidget {
    Q_OBJECT

public:
    explicit Canvas(QWidget* parent = nullptr);

    // nullptr leaves the canvas empty.
    void SetBackdrop(const QPixmap* picture, bool tiled = false);
    const QPixmap* Backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap* m_backdrop = nullptr;
    bool m_tiled = false;
};
