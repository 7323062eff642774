// The search box: every change of its text lists the matching entries of the whole store.
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/EntryQueries.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

void WinMain::ConnectSearchBox()
{
    // The click goes on to the field (focus, caret) after the box is emptied.
    OnEvent(tfsearch, QEvent::MouseButtonPress, [this] { tfsearch_MouseDown(); });
    OnHover(tfsearch, &WinMain::tfsearch_MouseEnter);
    connect(tfsearch, &QLineEdit::textChanged, this, &WinMain::tfsearch_TextChange);
}

bool WinMain::tfsearch_MouseDown()
{
    tfsearch->clear();
    return false;  // the field still takes the click: focus and caret
}

void WinMain::tfsearch_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Type the characters for Search the content of the Docs"));
}

void WinMain::tfsearch_TextChange()
{
    // Read first: a failed search leaves the chosen group, its mark and its entries together.
    auto rows = ReadEntryRows(
        {EntryQueries::Filter::Kind::Search, tfsearch->text(), PopupColumn->currentIndex()});
    if (!rows) return;
    const int selected = lbGroup->ListIndex();
    if (selected >= 0) lbGroup->SetCellBold(selected, 0, false);
    lbGroup->SetListIndex(-1);
    lbList->SetRows(std::move(*rows));
    // The totals follow the list, so they never disagree with what is shown.
    LabelRightUpdate();
}
