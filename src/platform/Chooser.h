#pragma once

#include <QComboBox>

class ChooserRowsModel;

// A pop-up chooser that changes only when the person works it: a wheel turned over it while
// it lacks the focus goes on to the window behind (a scroll meant for the window must not
// change a choice, least of all a loaded entry's group), and the wheel never gives it the focus.
// A click or the keyboard focuses it as usual.
//
// Letters typed into it (closed or open) search its rows; the chooser can forget that search
// text, overwriting it.
class Chooser : public QComboBox {
    Q_OBJECT

public:
    explicit Chooser(QWidget* parent = nullptr);
    // Its rows and search go as a lock would take them: a window closed before the lock leaves
    // no group name in freed memory.
    ~Chooser() override;

    // Lock: the text typed to search the rows is emptied and overwritten. The rows stay.
    void ForgetSearch();
    // Lock, once the rows are gone: the texts they held are overwritten, the last one its
    // pop-up drew too.
    void ForgetRows();
    // How many texts of rows gone a view still holds, to be overwritten when it lets go.
    size_t LetGoHeld() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    ChooserRowsModel* m_rows;
};
