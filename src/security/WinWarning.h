#pragma once

#include <QWidget>

class BevelButton;
class Canvas;
class QLabel;

// The security notice shown after a master password is saved: forget it and the data is lost.
class WinWarning : public QWidget {
    Q_OBJECT

public:
    // The notice's five lines; they name the product whatever the settings call it.
    static const QString WarningText;

    WinWarning();

    void Event_Open();
    void bbClose_Action();

    Canvas* Canvas1;
    QLabel* Label1;
    BevelButton* bbClose;
};
