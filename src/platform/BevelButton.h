#pragma once

#include <QColor>
#include <QToolButton>

class QPixmap;

// An icon button in one of the window looks: a toolbar button (icon over a caption), an
// editor or strip button (icon only) or a plain button without a bevel. It never takes the
// keyboard focus. It remembers which picture it shows, so callers can ask by identity.
class BevelButton : public QToolButton {
    Q_OBJECT

public:
    enum class Look { Toolbar, Editor, Strip, Plain };

    explicit BevelButton(QWidget* parent = nullptr);

    void SetLook(Look look);
    // Shows the picture as the icon; nullptr leaves the button without one.
    void SetPicture(const QPixmap* picture);
    const QPixmap* Picture() const { return m_picture; }
    void SetCaptionColor(const QColor& color);

private:
    const QPixmap* m_picture = nullptr;
};
