#pragma once

#include <QMainWindow>

class AnchorLayout;

// The main window: the hub from which every other window opens. Its controls are public
// members named as elsewhere in the program refers to them (WinMain.lbList, WinMain.bbMini).
class WinMain : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 850;
    static constexpr int DesignHeight = 491;

    WinMain();

    // ---- Window events (WinMainEvents.cpp) --------------------------------------------
    void Event_Open();

    // ---- Controls, by area (WinMainLayout.cpp) ----------------------------------------

    // ---- Menu commands (MenuCommands.cpp) ---------------------------------------------

protected:
    void closeEvent(QCloseEvent* event) override;
};
