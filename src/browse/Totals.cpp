// The delete confirmation and the totals of the status bar.
#include <QLabel>

#include "app/App.h"
#include "core/EntryQueries.h"
#include "core/ShownText.h"
#include "core/StoredEntry.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"

bool WinMain::ConfirmDelete(const QString& what)
{
    return platform::dialogs().ConfirmDelete(
        QStringLiteral("Are you sure you want to delete ") + what + QStringLiteral(" ?"),
        QStringLiteral("The data that have been deleted cannot be restored."),
        QStringLiteral("Delete Data"), QStringLiteral("Delete"), QStringLiteral("Cancel"));
}

bool WinMain::ConfirmDeleteEntry(int row)
{
    App& app = App::Instance();
    const auto stored = StoredEntry::Read(*app.DataDB, lbList->Key(row));
    if (!stored) {
        app.DisplayDatabaseError(false);
        return false;
    }
    const QString name = stored->Text(StoredEntry::Name);
    // The row still holds the name as stored that the list row carries, whatever it shows.
    if (!stored->Loaded() || !(stored->Value(StoredEntry::Name) == EntryNameAt(row))) {
        // Deleted or replaced elsewhere meanwhile: nothing to ask about; show what is left.
        platform::dialogs().MsgBox(App::EntryGoneText());
        app.UpdatelbList();
        LabelRightUpdate();
        return false;
    }
    return ConfirmDelete(QStringLiteral(" '") + ShownText::Elided(name) +
                         QStringLiteral("' (Doc)"));
}

void WinMain::LabelRightUpdate()
{
    LabelSumGroup->setText(QStringLiteral("Total: ") + QString::number(lbGroup->ListCount()));
    LabelSumName->setText(QStringLiteral("Total: ") + QString::number(lbList->ListCount()));
}

// The group Delete button keeps its look whatever the selection.
void WinMain::GroupDelOnOff() {}

// Only a Delete button that lost its picture is given it back, coloured by the selection; the
// window sets the picture when it opens, so in practice nothing changes here.
void WinMain::DocDelOnOff()
{
    if (bbDelDoc->Picture() == Pictures::accounting_delete_24()) return;
    bbDelDoc->SetPicture(Pictures::accounting_delete_24());
    bbDelDoc->SetCaptionColor(lbList->ListIndex() >= 0 ? QColor(0x00, 0x40, 0x80)
                                                       : QColor(0x82, 0x82, 0x82));
}
