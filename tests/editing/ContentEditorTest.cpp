// The content editor driven as a user would: clicks in the lists, keys in the fields, the
// toolbar's toggles and the save button.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include "EditingFixture.h"
#include "UserActions.h"
#include "browse/WinEditGroup.h"
#include "editing/ContentEditor.h"
#include "editing/WinNewList.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

// Each test starts from the same five entries with no group or entry chosen and the Note Form
// showing. The expected counts, rows and totals below all rest on that set, so a change to the
// standard entries reaches nearly every test here.
class ContentEditorTest : public EditingFixture {
protected:
    void SetUp() override { start(standardEntries()); }

    // The Detail Form, as the toolbar toggle gives it.
    void detailForm()
    {
        // The button is a toggle, so a click while it is down would lead back to the Note Form;
        // asking first lets a test call this in either state. A failed ASSERT in a helper returns
        // from the helper alone, and the calling test runs on.
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        ASSERT_TRUE(win->bbDetail->isChecked());
    }
    bool captionBold() const { return win->LabelContent->font().bold(); }
    QRgb captionColor() const
    {
        // QColor::rgb() fills the top byte with an alpha of FF. The mask drops it, so 0xFF2D2D2D
        // compares equal to the plain 0x2D2D2D the tests write.
        return win->LabelContent->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
    }
};

TEST_F(ContentEditorTest, SelectingAnEntryLoadsItTitlesTheWindowAndCaptionsTheEditor)
{
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Note Editor")) << "not written at start";
    chooseGroup(QStringLiteral("All Groups"));
    chooseEntry(QStringLiteral("Bank"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Bank"));
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Work")) << "the entry's own group";
    EXPECT_EQ(win->tfPW->text(), QStringLiteral("pw'1\"\\"));
    EXPECT_EQ(win->tfTemp->toPlainText(), QStringLiteral("line 1\nline 2"));
    // The title names Work although "All Groups" is the row chosen in the list: with an entry
    // loaded, the group comes from the entry.
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Keyloft Mac - Work [Bank]"));
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Note Editor [Bank]"));
    EXPECT_FALSE(captionBold());
    EXPECT_EQ(captionColor(), 0x2D2D2Du);
    // The total counts the rows listed, not the store. Here every entry is listed, hence 5; with
    // Home chosen, a later test expects 2 while the store holds six.
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 5"));

    click(win->bbDetail);
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Detail Editor [Bank]"));
    EXPECT_TRUE(win->TFName->isVisibleTo(win));
    EXPECT_EQ(win->RecNote->geometry(), QRect(424, 366, 333, 92));
    // The text area sits inside its frame, 5 pixels in from the left and 1 from each other side:
    // 424 + 5 = 429 and 366 + 1 = 367, with right edges at 757 and 756.
    EXPECT_EQ(win->tfTemp->geometry(), QRect(429, 367, 327, 90));
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Work"))
        << "a change of form keeps the loaded entry's own group";

    // Of two entries whose trimmed names agree, each loads as itself.
    chooseEntry(QStringLiteral(" x"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral(" x"));
    // The password tells the twins apart: " x" holds px and "x" holds px2. A lookup by trimmed
    // name could load the wrong one of the two.
    EXPECT_EQ(win->tfPW->text(), QStringLiteral("px"));
}

TEST_F(ContentEditorTest, LosingTheSelectionEmptiesTheEditorAndCaptionsANewEntry)
{
    chooseEntry(QStringLiteral("Bank"));
    // Bank is filed under Work, so listing Home leaves no row for it and the selection goes. The
    // editor has to follow, or it would show an entry that is no longer selected.
    chooseGroup(QStringLiteral("Home"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_TRUE(win->TFName->text().isEmpty());
    EXPECT_TRUE(win->tfTemp->toPlainText().isEmpty());
    // The group chooser is left without any items, not just without a current one.
    EXPECT_EQ(win->PopNew->count(), 0);
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Create New Doc [Note Form]"));
    EXPECT_TRUE(captionBold());
    EXPECT_EQ(captionColor(), 0x0080FFu);
}

// "Up" means the Show button is not pressed: masked while up, readable while down. The state
// belongs to the button and not to the entry, so loading another entry leaves it as it is.
TEST_F(ContentEditorTest, ThePasswordIsMaskedWhileShowIsUp)
{
    chooseEntry(QStringLiteral("Bank"));
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Password);
    click(win->bbShow);
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Normal);
    chooseEntry(QStringLiteral("Mail"));
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Normal) << "loading keeps the masking";
    click(win->bbShow);
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Password);
}

TEST_F(ContentEditorTest, TheNoteFormFillsThePaneAndFollowsTheWindowSize)
{
    EXPECT_EQ(win->RecNote->geometry(), QRect(307, 112, 543, 358));
    EXPECT_EQ(win->tfTemp->geometry(), QRect(319, 113, 531, 356));
    // isVisibleTo asks whether the field would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(win->TFName->isVisibleTo(win));
    win->resize(950, win->height() + 100);
    // The corner stays at 307, 112 and the frame takes all the added room: 543 + 100 = 643 wide
    // and 358 + 100 = 458 high. Its right edge, 307 + 643 = 950, is again the window's width.
    EXPECT_EQ(win->RecNote->geometry(), QRect(307, 112, 643, 458));
}

TEST_F(ContentEditorTest, ANewEntryTypedInTheDetailFormIsSavedWithTheSaveButton)
{
    // The group is chosen before the new entry is begun because the chooser takes its first value
    // from the list's choice.
    chooseGroup(QStringLiteral("Home"));
    detailForm();
    click(win->bbCreateDoc);
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Create New Doc [Detail Form]"));
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
    // Filled without leaving a field: no auto-save yet.
    win->TFName->setFocus(Qt::OtherFocusReason);
    keys(win->TFName, QStringLiteral("Zürich 名前"));
    EXPECT_EQ(stored().size(), 5);
    click(win->bbEditList);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    // stored() gives each row as name, group, user name, password and note with bars between them.
    // The three bars after Home therefore stand for three empty fields.
    EXPECT_EQ(stored().last(), QStringLiteral("Zürich 名前|Home|||"));
    EXPECT_EQ(selectedGroup(), QStringLiteral("Home"));
    EXPECT_EQ(listed(win->lbList), QStringList({"Mail", "Zürich 名前"}));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Zürich 名前"));
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Detail Editor [Zürich 名前]"));
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 2"));
}

TEST_F(ContentEditorTest, AFirstNewEntryIsSavedOnLeavingTheNameAndLaterFieldsOnLeavingThem)
{
    detailForm();
    click(win->bbCreateDoc);
    typeInto(win->TFName, QStringLiteral("Club"));
    // Leaving the name is what stores the new entry here; the save button is not touched in this
    // test.
    tabOut(win->TFName);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(stored().last(), QStringLiteral("Club|UnGroup|||")) << "no group chosen";
    EXPECT_EQ(selectedEntry(), QStringLiteral("Club"));
    EXPECT_EQ(selectedGroup(), QStringLiteral("<none>"));
    EXPECT_EQ(win->lbList->ListCount(), 6) << "with no group chosen every entry is listed";

    typeInto(win->TFun, QStringLiteral("me"));
    tabOut(win->TFun);
    // The entry has its own row by now, so leaving the user name changes that row. The count of
    // six below would be seven if a second row had been added.
    EXPECT_EQ(stored().last(), QStringLiteral("Club|UnGroup|me||"));
    EXPECT_EQ(stored().size(), 6);
}

TEST_F(ContentEditorTest, BlankAndDuplicateNamesAreRefusedAndTheFieldsKeepWhatWasTyped)
{
    detailForm();
    click(win->bbCreateDoc);
    win->TFName->setFocus(Qt::OtherFocusReason);
    keys(win->TFName, QStringLiteral("   "));
    keys(win->tfPW, QStringLiteral("secret"));
    click(win->bbEditList);
    EXPECT_EQ(fake.messages, QStringList{"Name field cannot be blank"});
    EXPECT_EQ(win->tfPW->text(), QStringLiteral("secret"));

    fake.messages.clear();
    // The name is compared without its outer blanks, so this one meets the stored Bank and the
    // message quotes it trimmed. The field itself is not tidied: a refusal leaves the blanks as
    // they were typed.
    win->TFName->setText(QStringLiteral("  Bank  "));
    click(win->bbEditList);
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Bank' already exists"});
    EXPECT_EQ(win->TFName->text(), QStringLiteral("  Bank  "));
    EXPECT_EQ(stored().size(), 5) << "nothing written";
}

TEST_F(ContentEditorTest, AnEntryKeepsItsOwnNameBesideOneThatAgreesWhenTrimmed)
{
    chooseGroup(QStringLiteral("Work"));
    detailForm();
    chooseEntry(QStringLiteral(" x"));
    // Only the password changes. The trimmed name " x" equals the neighbour's "x", so a duplicate
    // check run on this save would refuse it; an unchanged name must not be checked.
    replaceText(win->tfPW, QStringLiteral("new"));
    tabOut(win->tfPW);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored().at(1), QStringLiteral(" x|Work|user|new|"));
    EXPECT_EQ(stored().at(2), QStringLiteral("x|Work|user|px2|")) << "the other stays";
    EXPECT_EQ(selectedEntry(), QStringLiteral(" x")) << "selected again by its row";

    // Now the name itself changes, and "Bank " trimmed is taken, so the save is refused. The
    // message list was empty up to here, which is why it can be compared whole without being
    // cleared first.
    replaceText(win->TFName, QStringLiteral("Bank "));
    tabOut(win->TFName);
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Bank' already exists"});
    EXPECT_EQ(stored().at(1), QStringLiteral(" x|Work|user|new|"));
}

TEST_F(ContentEditorTest, MovingAnEntryToAnotherGroupTakesItOutOfTheListedGroup)
{
    chooseGroup(QStringLiteral("Work"));
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    win->PopNew->setFocus(Qt::OtherFocusReason);
    // Down from Work (row 2) to Home (row 3), by key as a user chooses.
    QTest::keyClick(win->PopNew, Qt::Key_Down);
    ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
    // Choosing in the list of groups does not yet store anything that is checked here; the test
    // leaves the chooser first, as with the text fields, and then reads the store.
    tabOut(win->PopNew);
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Home|user|pw'1\"\\|line 1\nline 2"));
    EXPECT_EQ(listed(win->lbList), QStringList({" x", "x"}));
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>")) << "no other entry takes its place";
    // With Bank gone from the Work list nothing is selected, and the fields are emptied to match.
    // Were they left filled, they would show an entry the list does not offer.
    EXPECT_TRUE(win->TFName->text().isEmpty());
}

TEST_F(ContentEditorTest, ANewEntrySavedWhileAllGroupsIsChosenIsFiledUnderUnGroup)
{
    chooseGroup(QStringLiteral("All Groups"));
    detailForm();
    click(win->bbCreateDoc);
    // The chooser repeats the list's choice, but "All Groups" stands for every entry and is no
    // group to file under. The save puts UnGroup in its place, while the list stays on "All
    // Groups".
    ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("All Groups"));
    win->TFName->setFocus(Qt::OtherFocusReason);
    keys(win->TFName, QStringLiteral("Gym"));
    click(win->bbEditList);
    EXPECT_EQ(stored().last(), QStringLiteral("Gym|UnGroup|||"));
    EXPECT_EQ(selectedGroup(), QStringLiteral("All Groups"));
    EXPECT_EQ(win->lbList->ListCount(), 6);
    EXPECT_EQ(selectedEntry(), QStringLiteral("Gym"));

    // A change saved while "All Groups" is chosen lists every entry again, the entry selected.
    replaceText(win->TFun, QStringLiteral("u2"));
    tabOut(win->TFun);
    EXPECT_EQ(win->lbList->ListCount(), 6);
    EXPECT_EQ(selectedEntry(), QStringLiteral("Gym"));
    EXPECT_EQ(stored().last(), QStringLiteral("Gym|UnGroup|u2||"));
}

TEST_F(ContentEditorTest, AutoSaveRunsBeforeAClickInTheListChangesTheSelection)
{
    chooseGroup(QStringLiteral("All Groups"));
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    // typeInto adds to what the field holds, so "user" becomes "userX"; replaceText would have
    // left the X alone.
    typeInto(win->TFun, QStringLiteral("X"));
    // The click both leaves the field and picks another row. The save has to come first, while the
    // fields still belong to Bank; after the load of Mail, the X would be lost or land in the
    // wrong entry.
    chooseEntry(QStringLiteral("Mail"));
    // Sections count from 0, so section 2 of name, group, user name, password and note is the user
    // name.
    EXPECT_EQ(stored().at(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("userX"));
    EXPECT_EQ(stored().at(3).section(QLatin1Char('|'), 2, 2), QStringLiteral("user"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Mail"));
    EXPECT_EQ(win->TFun->text(), QStringLiteral("user"));
}

TEST_F(ContentEditorTest, AutoSaveStoresAnEmptiedFieldOnceAndNothingWhenNothingChanged)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    replaceText(win->TFun, QString());
    tabOut(win->TFun);
    EXPECT_EQ(stored().at(0).section(QLatin1Char('|'), 2, 2), QString());

    // Leaving fields without changing them saves nothing: a changed store stays changed.
    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    // There is no WHERE, so every row gets the new comment while the editor still holds the one it
    // loaded. If leaving an unchanged field saved the row, the old comment would come back and
    // show in the check below.
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("UPDATE ListTable SET Comment='elsewhere'")));
    // Without the commit the change would be lost when this connection closes, and the check below
    // would have nothing to find.
    ASSERT_TRUE(other.Commit());
    other.Close();
    win->tfAcc->setFocus(Qt::OtherFocusReason);
    tabOut(win->tfAcc);
    tabOut(win->tfPW);
    EXPECT_EQ(storedRows(EntriesStore::FileName, "SELECT Comment FROM ListTable LIMIT 1"),
              QStringList{"elsewhere"});
}

TEST_F(ContentEditorTest, ARefusedAutoSaveShowsOneMessageAndKeepsTheClickFromChangingTheEntry)
{
    chooseGroup(QStringLiteral("All Groups"));
    detailForm();
    click(win->bbCreateDoc);
    typeInto(win->TFun, QStringLiteral("typed"));
    // The new entry has a user name but no name, so the save this click asks for is refused. The
    // click is then held as well, because loading Mail would wipe what was typed.
    chooseEntry(QStringLiteral("Mail"));
    EXPECT_EQ(fake.messages, QStringList{"Name field cannot be blank"});
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_EQ(win->TFun->text(), QStringLiteral("typed"));
    // Leaving again without a new change does not ask again.
    win->TFun->setFocus(Qt::OtherFocusReason);
    tabOut(win->TFun);
    // The messages are not cleared within this test, so the sizes are running totals: 1 after the
    // first refusal, still 1 after leaving again, 2 after the second click, and still 2 at the
    // end.
    EXPECT_EQ(fake.messages.size(), 1);
    // The change is still pending: the next click saves it first, and is held again.
    chooseEntry(QStringLiteral("Mail"));
    EXPECT_EQ(fake.messages.size(), 2);
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_EQ(win->TFun->text(), QStringLiteral("typed"));
    // Emptied, a new entry holds nothing to keep: the click goes through.
    replaceText(win->TFun, QString());
    chooseEntry(QStringLiteral("Mail"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Mail"));
    EXPECT_EQ(fake.messages.size(), 2);
}

TEST_F(ContentEditorTest, AMenuOrAMessageBoxTakingTheFocusRunsNoAutoSave)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    // Bank's comment is "c", so the field now shows "c!" while the store keeps "c". The two values
    // let the checks below tell a copy of the field from a copy of the store, and show when the
    // save happens.
    typeInto(win->tfComment, QStringLiteral("!"));
    const QStringList offered =
        contextChoose(win->tfComment, QPoint(5, 5), QStringLiteral("Copy to Clipboard"));
    EXPECT_EQ(offered,
              QStringList({"Save", "Cut All", "-", "Paste from Clipboard", "Copy to Clipboard"}));
    EXPECT_EQ(fake.copied, QStringList{"c!"});
    EXPECT_EQ(storedRows(EntriesStore::FileName, "SELECT Comment FROM ListTable LIMIT 1"),
              QStringList{"c"});
    // Tab really moves on to another field, unlike the menu, so this time the pending change is
    // stored.
    tabOut(win->tfComment);
    EXPECT_EQ(storedRows(EntriesStore::FileName, "SELECT Comment FROM ListTable LIMIT 1"),
              QStringList{"c!"});
}

TEST_F(ContentEditorTest, FieldMenusCutPasteCopySaveOpenAndExport)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    // The fake keeps secret copies apart from plain ones; the password has to arrive in the secret
    // list, and the field is emptied in the same step.
    contextChoose(win->tfPW, QPoint(5, 5), QStringLiteral("Cut All"));
    EXPECT_EQ(fake.secretCopies, QStringList{"pw'1\"\\"}) << "a password is copied as a secret";
    EXPECT_TRUE(win->tfPW->text().isEmpty());
    contextChoose(win->TFun, QPoint(5, 5), QStringLiteral("Paste from Clipboard"));
    EXPECT_EQ(win->TFun->text(), QStringLiteral("userpw'1\"\\")) << "appended at the end";
    contextChoose(win->tfPW, QPoint(5, 5), QStringLiteral("Save"));
    // The two bars after the user name enclose the emptied password. The one Save has stored both
    // the pasted user name and the cut password.
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Work|userpw'1\"\\||line 1\nline 2"))
        << "Save stores every field, the emptied one too";

    const QStringList urlMenu = contextChoose(win->tfURL, QPoint(5, 5), QStringLiteral("Open URL"));
    // The first five items, separator included, are the same in every field's menu. mid(5) drops
    // them and leaves what this field adds.
    EXPECT_EQ(urlMenu.mid(5), QStringList({"-", "Open URL"}));
    // An ASSERT and not an EXPECT, since the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_EQ(fake.opened[0], QUrl(QStringLiteral("https://bank.example")));

    // The note is a scrolling text area, and Qt delivers mouse and context-menu events to its
    // viewport, not to the widget around it.
    EXPECT_EQ(contextChoose(win->tfTemp->viewport(), QPoint(5, 5), QString()).size(), 5)
        << "no Export Doc in the Detail Form";
    click(win->bbDetail);
    EXPECT_EQ(contextChoose(win->tfTemp->viewport(), QPoint(5, 5), QString()).mid(5),
              QStringList({"-", "Export Doc"}));
}

TEST_F(ContentEditorTest, CopyButtonsCopyWhatTheFieldsShowAndOpenUrlChecksTheAddress)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    typeInto(win->tfPW, QStringLiteral("+"));
    click(win->bbPW);
    // The copy has to take the field's text, not what is drawn: a masked field draws only mask
    // characters. The added "+" is not in the entry as loaded, so it also shows that the value
    // comes from the field.
    EXPECT_EQ(fake.secretCopies, QStringList{"pw'1\"\\+"}) << "as typed, while masked";
    click(win->bbNote);
    EXPECT_EQ(fake.copied.last(), QStringLiteral("line 1\nline 2"));
    click(win->bbUN);
    EXPECT_EQ(fake.copied.last(), QStringLiteral("user"));
    click(win->bbURLshow);
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_EQ(fake.opened[0], QUrl(QStringLiteral("https://bank.example")));

    replaceText(win->tfURL, QStringLiteral("javascript:alert(1)"));
    // Cleared just before the click, so that the one message counted below belongs to the button.
    fake.messages.clear();
    click(win->bbURLshow);
    // The count stays at the one address opened earlier: the javascript: address is not passed on,
    // and a message is shown instead.
    EXPECT_EQ(fake.opened.size(), 1u) << "refused";
    EXPECT_EQ(fake.messages.size(), 1);
}

TEST_F(ContentEditorTest, HoverHintsAndTheSaveButtonsPicture)
{
    auto enter = [](QWidget* control) {
        QEvent event(QEvent::Enter);
        // sendEvent handles the event before it returns, so the label can be read at once, and it
        // leaves ownership with the caller, so an event on the stack will do.
        QApplication::sendEvent(control, &event);
    };
    const std::pair<QWidget*, const char*> hints[] = {
        {win->RecFull, "Content Editor"},
        {win->bbShow, "Show/Hide The Password Characters"},
        {win->bbDetail, "Show and Edit detail of selected Doc"},
        {win->tfTemp, "Note Editor"},
        {win->lbList, "Docs Panel, You can drag the name to any form field"},
        {win->bbCreateDoc, "Create New Doc"},
        {win->bbPW, "Copy Password to Clipboard"},
        {win->bbURLshow, "Open URL"},
        {win->bbEditList, "Save edited Doc or Save As new one"},
    };
    // The save button is the last row on purpose as far as the next checks go: the pointer counts
    // as being over it when the loop ends, and its hover picture is tested right after. A row
    // added behind it would break that.
    for (const auto& [control, hint] : hints) {
        enter(control);
        EXPECT_EQ(win->LabelLeft->text(), QString::fromUtf8(hint));
    }
    EXPECT_EQ(win->bbEditList->Picture(), Pictures::floppy_disk_161());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(win->bbEditList, &leave);
    EXPECT_EQ(win->bbEditList->Picture(), Pictures::floppy_diskBW_161());
}

TEST_F(ContentEditorTest, SaveInTheNoteFormWithNothingSelectedOpensTheNewEntryWindow)
{
    click(win->bbCreateDoc);
    win->tfTemp->setFocus(Qt::OtherFocusReason);
    keys(win->tfTemp, QStringLiteral("a note"));
    // The Note Form has no name field to save under, so nothing is stored yet. The new-entry
    // window opens with the note carried over, and the entry is left to be finished there.
    win->_FileSave_Action();
    EXPECT_EQ(stored().size(), 5);
    ASSERT_NE(Windows::Live<WinNewList>(), nullptr);
    EXPECT_EQ(Windows::Live<WinNewList>()->tfTemp->toPlainText(), QStringLiteral("a note"));
}

}  // namespace

namespace {

TEST_F(ContentEditorTest, AChangedEntryShowsInTheListAsARefillWouldShowIt)
{
    chooseGroup(QStringLiteral("Work"));
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    replaceText(win->TFName, QStringLiteral("Bank 2"));
    replaceText(win->tfPW, QStringLiteral("pw2"));
    tabOut(win->tfPW);
    const int row = rowOf(win->lbList, QStringLiteral("Bank 2"));
    ASSERT_EQ(row, 0) << "in its place";
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank 2"));
    // The mask in the list has a fixed length: pw2 has three characters and shows as six
    // asterisks, so the cell does not give away how long the password is.
    EXPECT_EQ(win->lbList->Cell(row, 4), QStringLiteral("******"));
    EXPECT_TRUE(win->lbList->CellUnderline(row, 5));
    click(win->bbShow);
    replaceText(win->tfPW, QStringLiteral("pw3"));
    tabOut(win->tfPW);
    // With Show down the cell carries the password itself, and the save has to write it that way
    // and not fall back to the mask.
    EXPECT_EQ(win->lbList->Cell(row, 4), QStringLiteral("pw3"));
    const QStringList shown = listed(win->lbList);
    // The refill builds the list anew from the store. Equal rows before and after show that the
    // single row changed in place was given the same content a full refill gives it.
    app->UpdatelbList();
    EXPECT_EQ(listed(win->lbList), shown);
    EXPECT_EQ(win->lbList->Cell(row, 4), QStringLiteral("pw3"));
}

// Once the editor shows no entry, the window title names none: after the entry is deleted (the
// toolbar's button and the menu's), and when a new one is begun.
TEST_F(ContentEditorTest, TheTitleNamesNoEntryOnceTheEditorShowsNone)
{
    const QString groupTitle = QStringLiteral("Keyloft Mac - Work");
    // Each road is a label for the trace and an action that leaves the editor without an entry.
    // Every one starts from Bank selected in Work, so what a road removes must be put back before
    // the next.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"toolbar Delete",
         [this] {
             fake.confirmAnswers = {true};
             click(win->bbDelDoc);
         }},
        {"Docs > Delete",
         [this] {
             fake.confirmAnswers = {true};
             win->_DocDel_Action();
         }},
        {"New", [this] { click(win->bbCreateDoc); }},
    };
    for (const auto& [road, act] : roads) {
        SCOPED_TRACE(road);
        chooseGroup(QStringLiteral("Work"));
        chooseEntry(QStringLiteral("Bank"));
        ASSERT_EQ(win->windowTitle(), groupTitle + QStringLiteral(" [Bank]"));
        act();
        EXPECT_EQ(win->windowTitle(), groupTitle);
        // Beginning a new entry asks for no confirmation and deletes nothing, so Bank is still
        // there and the rest of the round does not apply.
        if (fake.confirmations.empty()) continue;
        EXPECT_FALSE(listed(win->lbList).contains(QStringLiteral("Bank")));
        // Without this, the question asked by an earlier delete would still be on record in the
        // "New" round and send it into the checks meant for a delete.
        fake.confirmations.clear();
        WriteUnderneath(folder.file(EntriesStore::FileName),
                        QStringLiteral("insert into ListTable values('2','Bank','Work','u','a','p',"
                                       "'','c','n')"));
        // Bank was put back behind the program's back. Moving to Home makes the choice of Work in
        // the next round a real change, which lists its entries again.
        chooseGroup(QStringLiteral("Home"));
    }
}

// The window title names no group that is gone: not after the group is deleted or renamed,
// with an entry of it shown or none.
TEST_F(ContentEditorTest, TheTitleNamesNoGroupThatIsGone)
{
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"Delete group",
         [this] {
             fake.confirmAnswers = {true};
             click(win->bbDelGroup);
         }},
        {"Rename group",
         [this] {
             win->_GroupEdit_Action();
             auto* window = Windows::Live<WinEditGroup>();
             // ASSERT ends only this lambda, which has to return void for it. The round itself
             // goes on, and its title check then fails as well because the group was never
             // renamed.
             ASSERT_NE(window, nullptr);
             window->TFName->selectAll();
             QTest::keyClick(window->TFName, Qt::Key_Delete);
             QTest::keyClicks(window->TFName, QStringLiteral("Job"));
             click(window->bbEdit);
         }},
    };
    // Two states times two roads gives four rounds, each with its own group and entry.
    for (const bool entryShown : {false, true}) {
        for (const auto& [road, act] : roads) {
            SCOPED_TRACE(std::string(road) + (entryShown ? ", an entry shown" : ", no entry"));
            WriteUnderneath(folder.file(EntriesStore::FileName),
                            QStringLiteral("insert into GroupTable values('1','Gone');"
                                           "insert into ListTable values('2','Brief','Gone','u',"
                                           "'a','p','','c','n')"));
            // The rows were written straight into the file, so the group list has to be read again
            // before Gone can be chosen.
            ASSERT_TRUE(app->UpdatelbGroup());
            chooseGroup(QStringLiteral("Gone"));
            if (entryShown) chooseEntry(QStringLiteral("Brief"));
            // Makes sure the title named the group to begin with; otherwise its absence after the
            // action would prove nothing.
            ASSERT_TRUE(win->windowTitle().contains(QStringLiteral("Gone")));
            act();
            EXPECT_FALSE(win->windowTitle().contains(QStringLiteral("Gone")))
                << win->windowTitle().toStdString();
            // After a rename the group is called Job, so both names are removed. Brief is deleted
            // by its own name, whatever group it is filed under by then, so the next round can
            // insert it afresh.
            WriteUnderneath(folder.file(EntriesStore::FileName),
                            QStringLiteral("delete from GroupTable where GroupName in ('Gone','Job');"
                                           "delete from ListTable where Name = 'Brief'"));
        }
    }
}

}  // namespace
