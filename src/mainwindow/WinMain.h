#pragma once

#include <QMainWindow>

// The main window: the hub from which every other window opens.
class WinMain : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 850;
    static constexpr int DesignHeight = 491;

    WinMain();

    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;
};
