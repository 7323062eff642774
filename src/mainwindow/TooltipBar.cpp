// The tooltip bar: one line of help under the toolbar that each control with a hover hint
// overwrites when the mouse enters it. Nothing clears it; the last hint stays.
#include <QEvent>
#include <QLabel>

#include "app/App.h"
#include "app/Windows.h"
#include "editing/ContentEditor.h"
#include "generator/WinPwGen.h"
#include "mainwindow/WinMain.h"
#include "platform/Pictures.h"

void WinMain::OnEvent(QObject* control, QEvent::Type type, std::function<void()> run)
{
    m_events.insert({control, type}, std::move(run));
    control->installEventFilter(this);
    // The editor's gate still judges a click or key in a list or the search box first.
    if (m_editor != nullptr) m_editor->GateFirst(control);
}

void WinMain::OnHover(QWidget* control, HoverHandler enter, HoverHandler exit)
{
    OnEvent(control, QEvent::Enter, [this, enter] { (this->*enter)(); });
    if (exit != nullptr) OnEvent(control, QEvent::Leave, [this, exit] { (this->*exit)(); });
}

bool WinMain::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_events.constFind({watched, event->type()});
    if (it != m_events.constEnd()) (*it)();
    return QMainWindow::eventFilter(watched, event);
}

void WinMain::LabelLeft_Open()
{
    LabelLeft->setText(QStringLiteral("Welcome  to The '") + App::Instance().ProgramName +
                       QStringLiteral("'"));
}

// Runs after the toggle has flipped: down closes the bar, up opens its text; the button
// itself goes either way.
void WinMain::bbHideTool_Action()
{
    LabelLeft->setVisible(!bbHideTool->isChecked());
    bbHideTool->hide();
}

void WinMain::bbHideTool_MouseEnter()
{
    LabelLeft->setText(QStringLiteral(
        "Hide this tooltip bar. You can enable tips again in View-View Tooltip Bar"));
    bbHideTool->SetPicture(Pictures::close_161());
}

void WinMain::bbHideTool_MouseExit() { bbHideTool->SetPicture(Pictures::closeBW_161()); }

void WinMain::bbGenerator_Action() { Windows::Show<WinPwGen>(); }

void WinMain::bbGenerator_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Password Generator Tool"));
}

void WinMain::bbLock_MouseEnter() { LabelLeft->setText(QStringLiteral("Lock Me")); }

void WinMain::LabelSumGroup_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("The number of ") + App::Instance().ItemGroup +
                       QStringLiteral("s"));
}

void WinMain::LabelSumName_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("The number of ") + App::Instance().ItemName +
                       QStringLiteral("s"));
}
