#include "mainwindow/WinMain.h"

#include <QCloseEvent>

#include "core/App.h"

WinMain::WinMain()
{
    setObjectName(QStringLiteral("WinMain"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    setCentralWidget(content);
    resize(DesignWidth, DesignHeight);
}

void WinMain::Event_Open()
{
    setWindowTitle(App::Instance().ProgramName + QStringLiteral(" - Home"));
}

void WinMain::closeEvent(QCloseEvent* event)
{
    App::Instance().AllWindowsClose();
    event->accept();
}
