#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;

// The help window: an empty topic list, a text area and a welcome line. The program has no
// help topics; nothing fills the list or reads the text area.
class WinHelp : public QWidget {
    Q_OBJECT

public:
    WinHelp();

    void Event_Open();
    void LabelLeft_Open();

    QStackedWidget* PPanelMain = nullptr;
    QTreeWidget* lbGroup = nullptr;
    QTextEdit* taListContent = nullptr;
    QLabel* LabelLeft = nullptr;
};
