#pragma once

#include <QWidget>

class BevelButton;
class QLabel;
class QLineEdit;

// Creates one group, or several typed with commas between them. A refused input or a failed
// write keeps the window open with the text as typed.
class WinCreateGroup : public QWidget {
    Q_OBJECT

public:
    WinCreateGroup();

    // Titles the window after the current group word.
    void Event_Open();
    void bbCancel_Action();
    void bbClear_Action();
    void BevelButton1_Action();
    void bbCreate_Action();

    // In tab order; the field is the only control that takes the focus.
    QLabel* LabelNewDoc = nullptr;
    QLineEdit* TFName = nullptr;
    BevelButton* bbCancel = nullptr;
    BevelButton* bbCreate = nullptr;
    QLabel* LabelNewDoc1 = nullptr;
    QLabel* LabelNewDoc11 = nullptr;
    BevelButton* BevelButton1 = nullptr;  // "Try Example"
    BevelButton* bbClear = nullptr;
};
