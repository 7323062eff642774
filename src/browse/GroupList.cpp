// The group list: choosing a group, its context menu, double-click and hover hint.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "core/EntryQueries.h"
#include "core/SecretText.h"
#include "core/ShownText.h"
#include "export/WinExport.h"
#include "mainwindow/WinMain.h"
#include "platform/ChooserRows.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"

void WinMain::ConnectGroupList()
{
    lbGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    OnHover(lbGroup, &WinMain::lbGroup_MouseEnter);
    connect(lbGroup, &ListBox::Change, this, &WinMain::lbGroup_Change);
    connect(lbGroup, &ListBox::DoubleClick, this, &WinMain::lbGroup_DoubleClick);
    connect(lbGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        lbGroup_ConstructContextualMenu(menu);
        if (QAction* chosen = menu.exec(lbGroup->viewport()->mapToGlobal(at))) {
            lbGroup_ContextualMenuAction(chosen->text());
        }
    });
}

EntryQueries::GroupRow WinMain::GroupRowAt(int row) const
{
    return ChooserRows::GroupRowOf(*lbGroup, row);
}

StoredValue WinMain::EntryNameAt(int row) const
{
    return EntryQueries::StoredName(lbList->CellBytes(row, 0),
                                    lbList->CellBytes(row, EntryQueries::StoredNameCell));
}

std::optional<EntryQueries::GroupRow> WinMain::SelectedGroup() const
{
    const int row = lbGroup->ListIndex();
    if (row < 0) return std::nullopt;
    return GroupRowAt(row);
}

void WinMain::lbGroup_Change()
{
    const int selected = lbGroup->ListIndex();
    if (selected >= 0) {
        // Read first: a failed read leaves the title, the entries and the bold mark together.
        auto rows = ReadEntryRows(EntryQueries::GroupFilter(GroupRowAt(selected)));
        if (!rows) {
            restoreMarkedGroup();
            return;
        }
        TitleByGroup();
        lbList->SetRows(std::move(*rows));
        for (int row = 0; row < lbGroup->ListCount(); ++row) lbGroup->SetCellBold(row, 0, false);
        lbGroup->SetCellBold(selected, 0, true);
    }
    LabelRightUpdate();
}

void WinMain::TitleByGroup()
{
    const int selected = lbGroup->ListIndex();
    if (selected < 0) {
        ShowTitle(App::Instance().ProgramName + QStringLiteral(" - Home"));
        return;
    }
    // The pieces name the group: overwritten once the title is set.
    QString group = lbGroup->Cell(selected, 0);
    QString shownGroup = ShownText::Elided(group);
    ShowTitleOf(shownGroup);
    for (QString* piece : {&shownGroup, &group}) SecretText::Wipe(*piece);
}

// After a failed group read the selection goes back to the group the list still shows: the
// marked one, or none. Silently, or the change would run the failing read again.
void WinMain::restoreMarkedGroup()
{
    int marked = -1;
    for (int row = 0; row < lbGroup->ListCount() && marked < 0; ++row) {
        if (lbGroup->CellBold(row, 0)) marked = row;
    }
    {
        const QSignalBlocker quiet(lbGroup->selectionModel());
        lbGroup->SetListIndex(marked);
    }
    lbGroup->viewport()->update();
    Event_EnableMenuItems();
}

void WinMain::lbGroup_ConstructContextualMenu(QMenu& menu)
{
    for (const char* caption :
         {"Create Group", "Edit Group", "Delete Group", "-", "Create New Doc", "Export Doc"}) {
        if (QByteArrayView(caption) == QByteArrayView("-")) {
            menu.addSeparator();
        } else {
            menu.addAction(QString::fromLatin1(caption));
        }
    }
}

void WinMain::lbGroup_ContextualMenuAction(const QString& caption)
{
    if (caption == QLatin1String("Create Group")) {
        Windows::Show<WinCreateGroup>();
    } else if (caption == QLatin1String("Edit Group")) {
        if (lbGroup->ListIndex() >= 0) Windows::Show<WinEditGroup>();
    } else if (caption == QLatin1String("Delete Group")) {
        // The toolbar's Delete does exactly this.
        bbDelGroup_Action();
    } else if (caption == QLatin1String("Create New Doc")) {
        DocNewButton();
    } else if (caption == QLatin1String("Export Doc")) {
        ShowExportWindow();
    }
}

// Opens with the selected group, or with an empty field when none is selected.
void WinMain::lbGroup_DoubleClick() { Windows::Show<WinEditGroup>(); }

void WinMain::lbGroup_MouseEnter()
{
    LabelLeft->setText(App::Instance().ItemGroup + QStringLiteral("s Panel"));
}
