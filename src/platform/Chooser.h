#pragma once

#include <QComboBox>

// A pop-up chooser that changes only when the person works it: a wheel turned over it while
// it lacks the focus goes on to the window behind (a scroll meant for the window must not
// change a choice, least of all a loaded entry's group), and the wheel never gives it the focus.
// A click or the keyboard focuses it as usual.
class Chooser : public QComboBox {
    Q_OBJECT

public:
    explicit Chooser(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
