#pragma once

#include <QWidget>

#include "AppFixture.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"

// A started program whose main window is open: fresh stores, no master password.
class WinMainFixture : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeApp().Event_Open());
        win = Windows::Live<WinMain>();
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(win->isVisible());
    }

    // Resizes the window so that its content area is w x h (the menu bar lies above it).
    void resizeContent(int w, int h)
    {
        win->resize(w, h + win->height() - win->Content()->height());
    }

    QWidget* control(const char* name) const
    {
        return win->Content()->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }

    // Shown as far as the window goes (the window itself may be hidden).
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(win); }

    WinMain* win = nullptr;
};
