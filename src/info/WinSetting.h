#pragma once

#include <QWidget>

class BevelButton;
class QFrame;
class QLabel;
class QLineEdit;
class QTextEdit;

// The settings form: default values for the fields of new entries. Its values live only while
// it is open; nothing stores or reads them. OK does nothing.
class WinSetting : public QWidget {
    Q_OBJECT

public:
    WinSetting();

    void Event_Open();
    void bbClear_Action();
    void bbCancel_Action();

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* tfNamePre = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* tfNameSuff = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* tfUNpre = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* tfUNsuff = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* tfPw = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* tfURL = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* tfAcc = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* tfComment = nullptr;
    QLabel* Label11 = nullptr;
    QTextEdit* tfTemp = nullptr;
    BevelButton* bbEdit = nullptr;
    BevelButton* bbClear = nullptr;
    BevelButton* bbCancel = nullptr;
};
