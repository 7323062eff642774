/*
 * Builds the window for typing a new entry and stores it when OK is clicked. Event_Open fills in a
 * proposed name, the groups and the main window's note, and keeps that note as it was taken. OK
 * uses the kept note twice: to settle with the main window's editor before the save, and in a
 * callback that releases the note there. ForgetEntry wipes the kept note along with what the base
 * window holds, and "Try Example" fills the fields with sample values without storing them.
 */
#include "editing/WinNewList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/App.h"
#include "app/Windows.h"
#include "core/SecretText.h"
#include "editing/ContentEditor.h"
#include "generator/GeneratorButtons.h"
#include "mainwindow/WebAddresses.h"
#include "mainwindow/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/BevelButton.h"
#include "platform/Chooser.h"
#include "platform/DesignText.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

using namespace AnchorLocks;

// The group chooser stays without rows here; Event_Open fills it. Of the bottom buttons, "Try
// Example" is locked to the left edge and the others to the right: in a window 50 wider, OK moves
// from x 105 to 155 while "Try Example" stays at 20.
WinNewList::WinNewList() : EntryWindow(QStringLiteral("New Doc"), QSize(360, 423))
{
    namespace P = Pictures;
    // In the order they are made.
    TFName = Make<QLineEdit>({"TFName", {105, 46, 206, 23}, L | T | R});
    LabelNewDoc = MakeLabel({"LabelNewDoc", {20, 47, 44, 20}, L | T}, "Name:");
    PopNew = Make<Chooser>({"PopNew", {105, 14, 206, 21}, L | T | R});
    LabelNewDoc1 = MakeLabel({"LabelNewDoc1", {20, 15, 44, 20}, L | T}, "Group:");
    bbCancel = MakeButton({"bbCancel", {234, 360, 57, 52}, R | B}, "Close", P::close_24());
    bbCreate = MakeButton({"bbCreate", {105, 360, 57, 52}, R | B}, "OK", P::floppy_disk_241());
    LabelNewDoc2 = MakeLabel({"LabelNewDoc2", {20, 81, 63, 20}, L | T}, "Username:");
    TFun = Make<QLineEdit>({"TFun", {105, 80, 206, 23}, L | T | R});
    LabelNewDoc21 = MakeLabel({"LabelNewDoc21", {20, 114, 73, 20}, L | T}, "Acc. Number:");
    tfAcc = Make<QLineEdit>({"tfAcc", {105, 113, 206, 23}, L | T | R});
    tfPW = Make<QLineEdit>({"tfPW", {105, 148, 206, 23}, L | T | R});
    LabelNewDoc211 = MakeLabel({"LabelNewDoc211", {20, 149, 63, 20}, L | T}, "Password:");
    LabelNewDoc2111 = MakeLabel({"LabelNewDoc2111", {20, 215, 63, 20}, L | T}, "Comment:");
    LabelNewDoc21111 = MakeLabel({"LabelNewDoc21111", {20, 184, 63, 20}, L | T}, "URL:");
    tfURL = Make<QLineEdit>({"tfURL", {105, 183, 206, 23}, L | T | R});
    LabelNewDoc211111 = MakeLabel({"LabelNewDoc211111", {20, 250, 63, 20}, L | T}, "Note:");
    bbPW = MakeButton({"bbPW", {316, 147, 24, 24}, T | R}, "", P::gear_161());
    bbURL = MakeButton({"bbURL", {316, 180, 24, 24}, T | R}, "", P::web16());
    bbClear = MakeButton({"bbClear", {170, 360, 57, 52}, R | B}, "Clear", P::eraser_241());
    bbUN = MakeButton({"bbUN", {316, 80, 24, 24}, T | R}, "", P::gear_161());
    bbName = MakeButton({"bbName", {316, 46, 24, 24}, T | R}, "", P::gear_161());
    // The note has no button beside it, so it runs on to 105 + 235 = 340, the right end of the
    // gear buttons (316 + 24).
    tfTemp = Make<NoteArea>({"tfTemp", {105, 249, 235, 95}, L | T | R | B});
    BevelButton1 = MakeButton({"BevelButton1", {20, 390, 74, 22}, L | B}, "Try Example", nullptr);
    tfComment = Make<QLineEdit>({"tfComment", {105, 214, 206, 23}, L | T | R});

    // "Try Example" looks like a link.
    BevelButton1->SetLook(BevelButton::Look::Plain);
    BevelButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // This is a separate font object, so the underline shows only once setFont hands it back to
    // the button.
    QFont link = DesignFont(BevelButton1->font(), 11);
    link.setUnderline(true);
    BevelButton1->setFont(link);
    BevelButton1->SetCaptionColor(QColor(0x00, 0x00, 0xFF));
    FinishControls();

    connect(bbCreate, &QToolButton::clicked, this, &WinNewList::bbCreate_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinNewList::bbCancel_Action);
    connect(BevelButton1, &QToolButton::clicked, this, &WinNewList::BevelButton1_Action);
}

void WinNewList::Event_Open()
{
    // Both generator calls come before Quick.z7 is read, so the proposed name carries the value
    // they leave there.
    Quick.PWGen();
    Quick.PWGen7();
    TFName->setText(QStringLiteral("Name") + Quick.z7);
    FillGroupChooser();
    const WinMain* main = Windows::Live<WinMain>();
    // The rows have to be in place before one is chosen. The group list's index is used as it is,
    // which relies on the chooser listing the groups in the same order; -1 leaves no group chosen.
    PopNew->setCurrentIndex(main != nullptr ? main->lbGroup->ListIndex() : -1);
    if (main != nullptr) {
        // Kept apart from the note field, which the person may edit: the main window's editor is
        // later given the text as it was taken, not as it was changed here.
        m_takenNote = main->tfTemp->Text();
        tfTemp->ShowText(m_takenNote);
    }
    // Comes after the name, group and note are set, so that what the form takes as shown includes
    // these defaults.
    Form().TakeShown();
    setWindowTitle(QStringLiteral("Create New ") + App::Instance().ItemName);
}

void WinNewList::bbCreate_Action()
{
    // A refused or failed save keeps the window open with everything typed.
    WinMain* main = Windows::Live<WinMain>();
    // Asked before anything is stored: if the editor says no, the new entry is not saved and the
    // window stays. Without a main window there is no editor to ask, and the save goes ahead.
    if (main != nullptr && !main->Editor().SaveBeforeNewWindow(m_takenNote)) return;
    // Holds its own copy of the note, so it does not depend on m_takenNote when it runs. It is
    // only handed over here; SaveNew decides when to call it.
    const auto release = [main, note = m_takenNote] {
        if (main != nullptr) main->Editor().ReleaseTakenNote(note);
    };
    if (Form().SaveNew({{}, release, {}}).Saved()) close();
}

void WinNewList::bbCancel_Action() { close(); }

void WinNewList::ForgetEntry()
{
    // The base class cannot reach this private member, so it is wiped here before the base forgets
    // the rest.
    SecretText::Wipe(m_takenNote);
    EntryWindow::ForgetEntry();
}

// Replaces the text of every field, the proposed name included, but leaves the chosen group.
// Nothing is stored until OK is clicked.
void WinNewList::BevelButton1_Action()
{
    // Fresh values at every click; the texts they replace (an example password, what was
    // typed) are overwritten.
    Quick.PWGen();
    Quick.PWGen7();
    GeneratorButtons::ReplaceText(TFName, QStringLiteral("Name") + Quick.z7);
    GeneratorButtons::ReplaceText(TFun, QStringLiteral("myUN") + Quick.z4);
    GeneratorButtons::ReplaceText(tfAcc, Quick.z6);
    GeneratorButtons::ReplaceText(tfPW, Quick.z);
    GeneratorButtons::ReplaceText(tfComment, QStringLiteral("This is my Comment"));
    GeneratorButtons::ReplaceText(tfURL, WebAddresses::HomePage);
    const QString line = QStringLiteral("This is my Note");
    // The separator goes between the lines only: four lines, three line breaks, and no empty line
    // at the end.
    tfTemp->setPlainText(QStringList{line, line, line, line}.join(QLatin1Char('\n')));
}
