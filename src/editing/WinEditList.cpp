/*
 * Builds the window that edits one stored entry and takes that entry from the store to the
 * controls and back. The constructor makes the controls, Event_Open reads the row selected in the
 * main window into the form, and Save hands the form's content to SaveChange. Before both the read
 * and the save, the main window's editor has to be done with its own change; if it is not, the
 * step is given up. In between, FollowedEntry reads the entry again by the rowid the form holds,
 * so a later selection in the main window has no effect on it.
 */
#include "editing/WinEditList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/App.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/BevelButton.h"
#include "platform/Chooser.h"
#include "platform/ChooserRows.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

using namespace AnchorLocks;

// Each rectangle is x, y, width, height within the 373 by 438 window, followed by the edges it is
// locked to. TFName, for instance, ends at 105 + 199 = 304, which leaves room for its copy button
// at 312 and its gear button at 338.
WinEditList::WinEditList() : EntryWindow(QStringLiteral("Edit Doc"), QSize(373, 438))
{
    namespace P = Pictures;
    // In the order they are made.
    TFName = Make<QLineEdit>({"TFName", {105, 45, 199, 23}, L | T | R});
    LabelNewDoc = MakeLabel({"LabelNewDoc", {20, 46, 44, 20}, L | T}, "Name:");
    PopNew = Make<Chooser>({"PopNew", {105, 13, 199, 21}, L | T | R});
    FillGroupChooser();
    // A first choice only, with -1 for no choice when there are no groups; Event_Open sets the
    // chooser for the entry it loads.
    PopNew->setCurrentIndex(PopNew->count() > 0 ? 0 : -1);
    LabelNewDoc1 = MakeLabel({"LabelNewDoc1", {20, 14, 44, 20}, L | T}, "Group:");
    LabelNewDoc2 = MakeLabel({"LabelNewDoc2", {20, 81, 63, 20}, L | T}, "Username:");
    TFun = Make<QLineEdit>({"TFun", {105, 80, 199, 23}, L | T | R});
    LabelNewDoc21 = MakeLabel({"LabelNewDoc21", {20, 114, 73, 20}, L | T}, "Acc. Number:");
    tfAcc = Make<QLineEdit>({"tfAcc", {105, 113, 199, 23}, L | T | R});
    tfPW = Make<QLineEdit>({"tfPW", {105, 148, 199, 23}, L | T | R});
    LabelNewDoc211 = MakeLabel({"LabelNewDoc211", {20, 149, 63, 20}, L | T}, "Password:");
    LabelNewDoc2111 = MakeLabel({"LabelNewDoc2111", {20, 215, 63, 20}, L | T}, "Comment:");
    LabelNewDoc21111 = MakeLabel({"LabelNewDoc21111", {20, 184, 63, 20}, L | T}, "URL:");
    tfURL = Make<QLineEdit>({"tfURL", {105, 183, 199, 23}, L | T | R});
    LabelNewDoc211111 = MakeLabel({"LabelNewDoc211111", {20, 250, 63, 20}, L | T}, "Note:");
    bbPW = MakeButton({"bbPW", {338, 148, 24, 24}, T | R}, "", P::gear_16());
    bbURL = MakeButton({"bbURL", {338, 183, 24, 24}, T | R}, "", P::web16());
    bbCancel = MakeButton({"bbCancel", {246, 369, 57, 52}, R | B}, "Cancel", P::close_24());
    bbEditList =
        MakeButton({"bbEditList", {105, 369, 57, 52}, R | B}, "Save", P::floppy_disk_241());
    bbClear = MakeButton({"bbClear", {176, 369, 57, 52}, R | B}, "Clear", P::eraser_24());
    bbName = MakeButton({"bbName", {338, 45, 24, 24}, T | R}, "", P::gear_16());
    bbUN = MakeButton({"bbUN", {338, 80, 24, 24}, T | R}, "", P::gear_16());
    tfTemp = Make<NoteArea>({"tfTemp", {105, 249, 199, 108}, L | T | R | B});
    tfComment = Make<QLineEdit>({"tfComment", {105, 214, 199, 23}, L | T | R});

    // One row of the table below: the member that receives the button, its place, the field it
    // copies from and its tooltip. The field pointers are copied as the table is built, so the
    // table has to stay below the Make calls that set them.
    struct CopyButton {
        BevelButton* WinEditList::*member;
        Row row;
        QWidget* field;
        const char* tooltip;
    };
    // Each copy button stays beside its field's right end when the window grows.
    const CopyButton copies[] = {
        {&WinEditList::bbUNsmall,
         {"bbUNsmall", {312, 80, 24, 24}, T | R},
         TFun,
         "Copy Username to Clipboard"},
        {&WinEditList::bbACCsmall,
         {"bbACCsmall", {313, 113, 24, 24}, T | R},
         tfAcc,
         "Copy Acc Number to Clipboard"},
        {&WinEditList::bbPWsmall,
         {"bbPWsmall", {312, 147, 24, 24}, T | R},
         tfPW,
         "Copy Password to Clipboard"},
        {&WinEditList::bbURLsmall,
         {"bbURLsmall", {312, 182, 24, 24}, T | R},
         tfURL,
         "Copy URL to Clipboard"},
        {&WinEditList::bbCommentbbACCsmall,
         {"bbCommentbbACCsmall", {312, 214, 24, 24}, T | R},
         tfComment,
         "Copy Comment to Clipboard"},
        {&WinEditList::bbUNsmall1,
         {"bbUNsmall1", {312, 44, 24, 24}, T | R},
         TFName,
         "Copy Name to Clipboard"},
        {&WinEditList::bbCommentbbACCsmall1,
         {"bbCommentbbACCsmall1", {312, 249, 24, 24}, T | R},
         tfTemp,
         "Copy Note to Clipboard"},
    };
    for (const CopyButton& copy : copies) {
        BevelButton* button = MakeButton(copy.row, "", P::accountingCopy_16());
        // Stores the button through the pointer to member, so bbUNsmall and the others are set
        // from this one loop.
        this->*copy.member = button;
        QWidget* field = copy.field;
        // The field pointer is captured by value because a click comes long after the table and
        // the loop variable are gone.
        connect(button, &QToolButton::clicked, this, [this, field] { CopyField(field); });
        OnHoverTooltip(button, QString::fromLatin1(copy.tooltip), true);
    }
    FinishControls();

    connect(bbEditList, &QToolButton::clicked, this, &WinEditList::bbEditList_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinEditList::bbCancel_Action);
}

void WinEditList::Event_Open()
{
    // Ends in one of three ways: the window closes, shows an empty form, or shows the entry read.
    App& app = App::Instance();
    setWindowTitle(QStringLiteral("Edit ") + app.ItemName);
    const WinMain* main = Windows::Live<WinMain>();
    // The entry is read from the store below: a change the editor holds for it goes there first.
    if (main == nullptr || main->lbList->ListCount() == 0 || !MainEditorSaved()) {
        // The tests above run from left to right: without a main window its list is not touched,
        // and with an empty list the editor is not asked to save.
        close();
        return;
    }
    // The group list gives -1 when no group is selected; that becomes row 0. Both rows are taken
    // after the editor's save, so they are the ones selected at that point.
    const int fallback = std::max(main->lbGroup->ListIndex(), 0);
    const int row = main->lbList->ListIndex();
    std::optional<StoredEntry> read;
    // The row the list shows, by its rowid; a failed read loads nothing.
    if (row >= 0) read = StoredEntry::Read(*app.DataDB, main->lbList->Key(row));
    // Without a value, no row was selected or the read failed; a value that is not Loaded() holds
    // no entry. Both leave an empty form.
    if (!read || !read->Loaded()) {
        Form().Load({});
        // The chooser's rows may be fewer than the index needs: with fallback 3, a chooser of 5
        // rows shows row 3, one of 3 rows shows no choice.
        PopNew->setCurrentIndex(fallback < PopNew->count() ? fallback : -1);
        return;
    }
    // The entry's own group, listed or not: a save must not move it unasked.
    Form().Load(std::move(*read));
}

std::optional<StoredEntry> WinEditList::FollowedEntry()
{
    // The rowid comes from the loaded entry, not from the list's selection. With nothing loaded
    // there is no rowid to look up.
    const StoredEntry& loaded = Form().Loaded();
    if (!loaded.Loaded()) return std::nullopt;
    auto read = StoredEntry::Read(*App::Instance().DataDB, loaded.rowid());
    // Another entry in its row, or none: the chooser keeps what it shows.
    if (!read || !read->Loaded() ||
        read->Value(StoredEntry::Name) != loaded.Value(StoredEntry::Name)) {
        // SQLite can give the rowid of a deleted row to a new one, so the rowid alone proves
        // nothing. If "Bank" was loaded from row 7 and row 7 now holds "Mail", the result is
        // empty. An entry renamed since it was loaded is treated the same way.
        return std::nullopt;
    }
    return read;
}

void WinEditList::bbEditList_Action()
{
    // A refused or failed save keeps the window open with everything typed; an entry gone
    // whose typing the person discarded closes it.
    if (!MainEditorSaved()) return;
    // Set by the third callback, which captures it by reference, and looked at as soon as
    // SaveChange returns. It tells a discarded entry apart from a save that was merely refused.
    bool discarded = false;
    const auto result = Form().SaveChange({{}, {}, [&discarded] { discarded = true; }});
    if (discarded) {
        // The lists and the title show the store as it is: the entry is gone.
        App::Instance().UpdatelbList();
        // The main window may be gone by now, so it is looked up here and its title left alone if
        // there is none.
        if (WinMain* main = Windows::Live<WinMain>()) main->TitleByGroup();
    }
    if (result.Saved() || discarded) close();
}

// Starts no save, so the form's content is not handed to the store from here.
void WinEditList::bbCancel_Action() { close(); }
