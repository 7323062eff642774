// The totals of the status bar and the delete buttons' looks, as far as the frame needs them.
#include <QLabel>

#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

void WinMain::LabelRightUpdate()
{
    LabelSumGroup->setText(QString::number(lbGroup->ListCount()));
    LabelSumName->setText(QString::number(lbList->ListCount()));
}

// The group Delete button keeps its look whatever the selection.
void WinMain::GroupDelOnOff() {}

// The entry Delete button gets its picture when the window opens, so nothing changes here.
void WinMain::DocDelOnOff() {}
