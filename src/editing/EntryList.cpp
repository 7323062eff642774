// The entry list's own behaviour: selection, double-click, row drag, hover hint and context
// menu; the New button; and the main window's editing commands, which the content editor
// carries out.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryCopy.h"
#include "core/EntryQueries.h"
#include "core/StoredEntry.h"
#include "editing/ContentEditor.h"
#include "editing/WinEditList.h"
#include "generator/GeneratorButtons.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"

namespace {

struct CopyRow {
    const char* caption;
    QString App::*field;
};
constexpr CopyRow CopyRows[] = {
    {"Name to Clipboard", &App::SelectName},
    {"Group to Clipboard", &App::SelectGroupName},
    {"Username to Clipboard", &App::SelectUsername},
    {"Acc Number to Clipboard", &App::SelectAccNum},
    {"Password to Clipboard", &App::SelectPw},
    {"URL to Clipboard", &App::SelectURL},
    {"Comment to Clipboard", &App::SelectComment},
    {"Content to Clipboard", &App::SelectTemp},
};

}  // namespace

void WinMain::ConnectEntryList()
{
    m_editor = new ContentEditor(*this);
    connect(lbList, &ListBox::Change, this, &WinMain::lbList_Change);
    // A refill leaves no row selected without a selection signal: an entry the editor showed
    // is then no longer selected, and the editor follows.
    connect(&lbList->Model(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_editor->ShownRowid() >= 0) lbList_Change();
    });
    connect(lbList, &ListBox::DoubleClick, this, &WinMain::lbList_DoubleClick);
    OnHover(lbList, &WinMain::lbList_MouseEnter);
    lbList->SetDragRow([this](QMimeData& item, int row) { return lbList_DragRow(item, row); });
    lbList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        lbList_ConstructContextualMenu(menu);
        if (QAction* chosen = menu.exec(lbList->viewport()->mapToGlobal(at))) {
            lbList_ContextualMenuAction(chosen->text());
        }
    });
    connect(bbCreateDoc, &QToolButton::clicked, this, &WinMain::bbCreateDoc_Action);
}

void WinMain::lbList_Change()
{
    LabelRightUpdate();
    if (lbList->ListIndex() >= 0) {
        CallNote();
    } else {
        CallNoteClear();
    }
    LabelContentUpdate();
}

// Outside narrow mode the editor is the place to edit: the Detail Form, with the entry loaded.
void WinMain::editSelected()
{
    if (bbMini->isChecked()) {
        Windows::Show<WinEditList>();
    } else {
        bbDetail->setChecked(true);
        DetailUpdate();
    }
}

void WinMain::lbList_DoubleClick()
{
    editSelected();
    CallNote();
}

// The drag carries the entry's note, read from the store, as plain text. The row stays.
bool WinMain::lbList_DragRow(QMimeData& item, int /*row*/)
{
    const int selected = lbList->ListIndex();
    if (selected < 0) return true;
    const auto entry = StoredEntry::Read(*App::Instance().DataDB, lbList->Key(selected));
    item.setText(entry && entry->Loaded() ? entry->Text(StoredEntry::Note)
                                          : lbList->Cell(selected, 7));
    return true;
}

void WinMain::lbList_MouseEnter()
{
    LabelLeft->setText(App::Instance().ItemName +
                       QStringLiteral("s Panel, You can drag the name to any form field"));
}

void WinMain::lbList_ConstructContextualMenu(QMenu& menu)
{
    menu.addAction(QStringLiteral("Create New Doc"));
    menu.addAction(QStringLiteral("Edit Doc"));
    menu.addAction(QStringLiteral("Delete Doc"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Export Doc"));
    QMenu* copy = menu.addMenu(QStringLiteral("Copy"));
    for (const CopyRow& row : CopyRows) copy->addAction(QString::fromLatin1(row.caption));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Open URL"));
}

void WinMain::lbList_ContextualMenuAction(const QString& caption)
{
    if (caption == QLatin1String("Create New Doc")) {
        DocNewButton();
    } else if (caption == QLatin1String("Edit Doc")) {
        editSelected();
    } else if (caption == QLatin1String("Delete Doc")) {
        if (!SavePending()) {
            // The rows stay as they were; nothing was deleted.
        } else if (lbList->ListCount() == 0) {
            platform::dialogs().MsgBox(QStringLiteral("You have no Doc"));
        } else if (lbList->ListIndex() < 0) {
            platform::dialogs().MsgBox(QStringLiteral("Please select first the doc to be deleted"));
        } else if (ConfirmDeleteEntry(lbList->ListIndex())) {
            App::Instance().DeleteListItem();
        }
        // The totals are brought up to date after a Cancel too.
        LabelRightUpdate();
    } else if (caption == QLatin1String("Open URL")) {
        _DocsOpenURL_Action();
    } else if (caption == QLatin1String("Export Doc")) {
        _FileExport_Action();
    } else {
        for (const CopyRow& row : CopyRows) {
            if (caption == QLatin1String(row.caption)) EntryCopy::CopySelectedField(row.field);
        }
    }
}

void WinMain::bbCreateDoc_Action() { DocNewButton(); }

void WinMain::bbUNgen_Action() { m_editor->Generate(GeneratorButtons::Role::Username, Quick); }
void WinMain::bbPWgen_Action() { m_editor->Generate(GeneratorButtons::Role::Password, Quick); }
void WinMain::bbUNgen_MouseEnter()
{
    LabelLeft->setText(GeneratorButtons::Hint(GeneratorButtons::Role::Username));
}
void WinMain::bbPWgen_MouseEnter()
{
    LabelLeft->setText(GeneratorButtons::Hint(GeneratorButtons::Role::Password));
}

// ---- The main window's names for what the content editor does -------------------------

void WinMain::DetailUpdate() { m_editor->DetailUpdate(); }
void WinMain::PlaceEditor()
{
    if (m_editor != nullptr) m_editor->PlaceNote();
}
void WinMain::PopNewUpdate() { m_editor->PopNewUpdate(); }
void WinMain::CallNote() { m_editor->CallNote(); }
void WinMain::CallNoteClear() { m_editor->CallNoteClear(); }
void WinMain::LabelContentUpdate() { m_editor->LabelContentUpdate(); }
void WinMain::ShowPW() { m_editor->ShowPW(); }
void WinMain::DocNewButton() { m_editor->DocNewButton(); }
void WinMain::DocEditButton() { m_editor->DocEditButton(); }
void WinMain::Save() { m_editor->Save(); }
bool WinMain::SavePending() { return m_editor->SavePending(); }
void WinMain::DocNewItem() { m_editor->DocNewItem(); }
void WinMain::DocEditItem() { m_editor->DocEditItem(); }
