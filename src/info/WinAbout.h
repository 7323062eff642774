#pragma once

#include <QWidget>

class BevelButton;
class Canvas;
class QFrame;
class QLabel;

// The About window: the program's name, version, slogan, date and edition from the settings
// loaded at start, the maker's notice, and buttons to the maker's pages.
class WinAbout : public QWidget {
    Q_OBJECT

public:
    // The maker's one-line notice, a fixed value of this build.
    static inline const QString CopyrightNotice =
        QStringLiteral("Copyright (c) 2026 The Keyloft developers.");

    WinAbout();

    void Event_Open();
    void Label1_Open();
    void Label2_Open();
    void Label5_Open();
    void Label4_Open();
    void bbVisit_Action();
    void BevelButton1_Action();
    void bbEnterKey_Action();
    void bbClose_Action();

    QLabel* Label1 = nullptr;
    Canvas* Canvas1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* Separator1 = nullptr;
    BevelButton* bbVisit = nullptr;
    QLabel* Label6 = nullptr;
    BevelButton* BevelButton1 = nullptr;
    BevelButton* bbEnterKey = nullptr;
    BevelButton* bbClose = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label8 = nullptr;
};
