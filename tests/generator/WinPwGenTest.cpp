/*
 * Drives the password generator window through simulated mouse and key events and checks what its
 * widgets then show. The fixture brings up the main window, clicks its toolbar button and keeps
 * the window found through Windows::Live in gen; the helpers press buttons, type a length and set
 * the character boxes through that pointer. Messages and clipboard copies are read from the
 * inherited fake. A closed window is deleted by a deferred event, so a test that closes one calls
 * settle() before asking whether it still lives.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../mainwindow/WinMainFixture.h"
#include "CharacterClasses.h"
#include "generator/WinPwGen.h"
#include "mainwindow/MenuBar1.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"

namespace {

using namespace CharacterClasses;
const QString Letters = Upper + Lower;

// The main window is open; the generator window is opened from its toolbar.
class WinPwGenTest : public WinMainFixture {
protected:
    // An ASSERT that fails in the base SetUp() returns from that function only. Without the
    // HasFatalFailure() check the click would go to a main window that may not be there.
    void SetUp() override
    {
        WinMainFixture::SetUp();
        if (HasFatalFailure()) return;
        openFromToolbar();
    }

    // Tests also call this while a generator window is open or after one has closed, so gen is
    // read afresh each time. The ASSERTs leave this helper only; the caller carries on with its
    // next line.
    void openFromToolbar()
    {
        QTest::mouseClick(win->bbGenerator, Qt::LeftButton);
        gen = Windows::Live<WinPwGen>();
        ASSERT_NE(gen, nullptr);
        ASSERT_TRUE(gen->isVisible());
    }

    // Selects the whole Length text and types over it, key by key.
    void typeLength(const QString& keys)
    {
        // Backspace deletes the selection first, so empty keys leave an empty field and not the
        // old text. The keys then arrive singly and the cap acts on each state in between: "100"
        // passes through 1 and 10 before it is cut to 40.
        gen->tfLength->setFocus();
        gen->tfLength->selectAll();
        QTest::keyClick(gen->tfLength, Qt::Key_Backspace);
        QTest::keyClicks(gen->tfLength, keys);
    }

    static void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Sets the four boxes by clicking the ones that differ.
    void setClasses(bool number, bool upper, bool lower, bool symbols)
    {
        const std::pair<QCheckBox*, bool> boxes[] = {
            {gen->cbNum, number}, {gen->cbUp, upper}, {gen->cbLow, lower}, {gen->cbSym, symbols}};
        for (const auto& [box, on] : boxes) {
            // A click toggles, so a box that already has the wanted state must be passed over or
            // it would end up the wrong way round.
            if (box->isChecked() != on) press(box);
            ASSERT_EQ(box->isChecked(), on);
        }
    }

    // Returns whatever the result field holds after the press. A press that changed nothing would
    // hand back the old text, so a test that cares puts a marker there first.
    QString generate()
    {
        press(gen->BBGen);
        return gen->tfGenResult->text();
    }

    // Discards what close() left for deletion, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Not owned. Once the window has closed and settle() has run, this pointer dangles until it is
    // read again from Windows::Live.
    WinPwGen* gen = nullptr;
};

TEST_F(WinPwGenTest, OpensWithItsLayoutAndOpeningState)
{
    EXPECT_EQ(gen->windowTitle(), QStringLiteral("Password Generator"));
    EXPECT_EQ(gen->size(), QSize(380, 403));
    EXPECT_EQ(gen->minimumSize(), gen->maximumSize()) << "not resizable";
    EXPECT_FALSE(gen->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(gen->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(gen->isModal());

    const struct {
        const char* name;
        QRect rect;  // in the window's content area
        const char* caption;
    } controls[] = {
        {"GroupBox1", {26, 21, 325, 198}, "Input"},
        {"cbNum", {43, 53, 100, 20}, "Number (0 ... 9)"},
        {"cbUp", {43, 88, 180, 20}, "Uppercase Character (A ... Z)"},
        {"cbLow", {43, 121, 180, 20}, "Lowercase Character (a ... z)"},
        {"cbSym", {43, 155, 180, 20}, "Special Symbols (#%$@! ...)"},
        {"Label7", {238, 187, 39, 20}, "Length:"},
        {"tfLength", {283, 186, 44, 22}, "12"},
        {"GroupBox2", {26, 247, 325, 100}, "Output"},
        {"BBGen", {43, 274, 60, 56}, "Generate"},
        {"tfGenResult", {115, 274, 212, 22}, ""},
        {"PushButton2", {115, 308, 124, 22}, "Copy to Clipboard"},
        {"PushButton4", {251, 308, 76, 22}, "Clear"},
        {"PushButton3", {271, 364, 80, 22}, "Close"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        auto* control = gen->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        // A control inside a group box has a position relative to that box. mapTo() turns it into
        // window coordinates, so one table serves nested and direct children alike.
        const QRect placed(control->mapTo(gen, QPoint(0, 0)), control->size());
        EXPECT_EQ(placed, c.rect);
        QString caption;
        if (auto* box = qobject_cast<QGroupBox*>(control)) caption = box->title();
        // QAbstractButton covers check boxes as well as push buttons. A widget that fits none of
        // the four casts would leave the caption empty.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
        if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
        if (auto* field = qobject_cast<QLineEdit*>(control)) caption = field->text();
        EXPECT_EQ(caption, QLatin1String(c.caption));
    }
    EXPECT_EQ(gen->cbNum->parentWidget(), gen->GroupBox1);
    EXPECT_EQ(gen->PushButton2->parentWidget(), gen->GroupBox2);

    EXPECT_TRUE(gen->cbNum->isChecked());
    EXPECT_TRUE(gen->cbUp->isChecked());
    EXPECT_TRUE(gen->cbLow->isChecked());
    EXPECT_FALSE(gen->cbSym->isChecked());
    EXPECT_EQ(gen->tfGenResult->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(gen->BBGen->Picture(), Pictures::password_config_24());
    EXPECT_EQ(gen->BBGen->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(gen->BBGen->isCheckable());
}

TEST_F(WinPwGenTest, TabOrderRunsFromCloseThroughInputThenOutput)
{
    QStringList order;
    // The focus chain is a ring that also holds widgets Tab never stops at. The walk starts at the
    // Close button, keeps the visible widgets with the TabFocus bit and ends on coming back to the
    // start. BBGen has NoFocus, which is why it is missing from the expected order.
    QWidget* w = gen->PushButton3;
    do {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(gen)) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != gen->PushButton3);
    EXPECT_EQ(order, QStringList({"PushButton3", "cbNum", "tfLength", "cbUp", "cbLow", "cbSym",
                                  "PushButton2", "tfGenResult", "PushButton4"}));
}

TEST_F(WinPwGenTest, GenerateInTheOpeningStateGivesTwelveDigitsAndLetters)
{
    const QString first = generate();
    EXPECT_EQ(first.size(), 12);
    EXPECT_TRUE(OnlyFrom(first, Digits + Letters)) << first.toStdString();
    const QString second = generate();
    EXPECT_EQ(second.size(), 12);
    // The results are random, but with twelve characters a chance repeat is too rare to matter.
    EXPECT_NE(first, second) << "each press makes a new password";
}

TEST_F(WinPwGenTest, TheLengthIsCappedAtFortyAsItIsTyped)
{
    // Only a value above 40 is replaced; whatever else is typed stays as it is, even if it is no
    // number. "41" goes 4, 41, 40, while "39.5" is below the cap and keeps its fraction.
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"41", "40"}, {"100", "40"}, {"40.5", "40"}, {"40", "40"},   {"39.5", "39.5"},
        {"0", "0"},   {"-3", "-3"},  {"", ""},       {"abc", "abc"}, {"7 chars", "7 chars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        typeLength(QString::fromLatin1(c.keys));
        EXPECT_EQ(gen->tfLength->text(), QLatin1String(c.shown));
    }

    // Key by key: 4, 40, then 400 becomes 40 again.
    typeLength(QString());
    QStringList shown;
    for (char key : {'4', '0', '0'}) {
        QTest::keyClicks(gen->tfLength, QString(QLatin1Char(key)));
        shown << gen->tfLength->text();
    }
    EXPECT_EQ(shown, QStringList({"4", "40", "40"}));

    // Pasted or set text is capped too.
    gen->tfLength->setText(QStringLiteral("123456"));
    EXPECT_EQ(gen->tfLength->text(), QStringLiteral("40"));
}

TEST_F(WinPwGenTest, GenerateUsesTheLengthAsReadAndNeverComplains)
{
    // The number at the start of the text counts and its fraction is dropped: "7 chars" gives 7
    // and "39.5" gives 39. Empty, negative or wordy text gives 0, and "41" gives 40 because the
    // field has already cut it.
    const struct {
        const char* keys;
        int length;
    } cases[] = {
        {"1", 1},  {"4", 4}, {"41", 40}, {"39.5", 39},   {"0", 0},
        {"-3", 0}, {"", 0},  {"abc", 0}, {"7 chars", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // For the cases with length 0 this marker proves that the press empties the field; without
        // it a press that did nothing would pass too.
        gen->tfGenResult->setText(QStringLiteral("old"));
        typeLength(QString::fromLatin1(c.keys));
        EXPECT_EQ(generate().size(), c.length);
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(WinPwGenTest, GenerateDrawsFromTheTickedBoxesOnly)
{
    // The longest length gives a character from an unticked class the most chances to turn up.
    typeLength(QStringLiteral("40"));
    const struct {
        bool number, upper, lower, symbols;
        QString alphabet;
    } cases[] = {
        {false, false, false, true, Symbols},
        {true, false, false, false, Digits},
        {false, true, true, false, Letters},
        {true, true, true, true, Digits + Letters + Symbols},
    };
    for (const auto& c : cases) {
        setClasses(c.number, c.upper, c.lower, c.symbols);
        const QString password = generate();
        EXPECT_EQ(password.size(), 40);
        // This proves that no character comes from outside the ticked classes. It does not ask
        // that each ticked class appears, which a random draw need not fulfil.
        EXPECT_TRUE(OnlyFrom(password, c.alphabet)) << password.toStdString();
    }

    // No box ticked: the result field is emptied.
    setClasses(false, false, false, false);
    EXPECT_EQ(generate(), QString());
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(WinPwGenTest, CopyPutsTheFieldOnTheClipboardAsASecretAndClearEmptiesOnlyTheField)
{
    const QString password = generate();
    press(gen->PushButton2);
    EXPECT_EQ(fake.secretCopies, QStringList({password}));
    EXPECT_EQ(gen->tfGenResult->text(), password) << "the field keeps its text";
    EXPECT_TRUE(gen->isVisible());

    // An edited result is copied as edited.
    gen->tfGenResult->setFocus();
    // A plain setFocus() selects nothing, so the keys add to the password and do not replace it.
    QTest::keyClicks(gen->tfGenResult, QStringLiteral("x!"));
    press(gen->PushButton2);
    EXPECT_EQ(fake.Text(), password + QStringLiteral("x!"));

    typeLength(QStringLiteral("20"));
    press(gen->cbSym);
    press(gen->PushButton4);
    EXPECT_EQ(gen->tfGenResult->text(), QString());
    EXPECT_EQ(gen->tfLength->text(), QStringLiteral("20"));
    EXPECT_TRUE(gen->cbSym->isChecked());
    EXPECT_EQ(fake.Text(), password + QStringLiteral("x!")) << "Clear leaves the clipboard";

    // The field is empty now, yet the copy still goes through and is recorded as an empty secret.
    press(gen->PushButton2);
    EXPECT_EQ(fake.secretCopies.last(), QString());
    EXPECT_EQ(fake.copied.size(), fake.secretCopies.size()) << "every copy is marked secret";
}

TEST_F(WinPwGenTest, ReturnAndEscapePressNoButton)
{
    const QString password = generate();
    for (QWidget* field :
         {static_cast<QWidget*>(gen->tfLength), static_cast<QWidget*>(gen->tfGenResult)}) {
        // In a Qt dialog Return can press a default button and Escape rejects the dialog. Both
        // keys are sent from each text field, as the field with the focus sees them first.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    // A close caused by one of the keys would still be waiting for its deletion; this carries it
    // out so that the next check can notice it.
    settle();
    EXPECT_EQ(Windows::Live<WinPwGen>(), gen);
    EXPECT_TRUE(gen->isVisible());
    EXPECT_EQ(gen->tfGenResult->text(), password);
    EXPECT_TRUE(fake.copied.isEmpty());
}

TEST_F(WinPwGenTest, ShowingItAgainKeepsItAndClosingStartsAfresh)
{
    typeLength(QStringLiteral("20"));
    press(gen->cbSym);
    const QString password = generate();

    // The menu item and the toolbar both bring the open window to the front as it is.
    QApplication::setActiveWindow(win);
    MenuBar1::Instance()->Item(QStringLiteral("ToolsPasswordGenerator"))->trigger();
    openFromToolbar();
    // The same pointer shows that no second window was made. The length, box and password checked
    // next were all changed from the opening state, so a refill would show.
    EXPECT_EQ(Windows::Live<WinPwGen>(), gen);
    EXPECT_EQ(gen->tfLength->text(), QStringLiteral("20"));
    EXPECT_TRUE(gen->cbSym->isChecked());
    EXPECT_EQ(gen->tfGenResult->text(), password);

    press(gen->PushButton3);
    settle();
    // From here gen points to a deleted window and must not be used until it is assigned again
    // below.
    EXPECT_EQ(Windows::Live<WinPwGen>(), nullptr);

    // Ctrl+G opens a fresh one.
    QApplication::setActiveWindow(win);
    // The menu shortcuts have window context, so Ctrl+G works only while the main window is the
    // active one.
    QTest::keyClick(win, Qt::Key_G, Qt::ControlModifier);
    gen = Windows::Live<WinPwGen>();
    ASSERT_NE(gen, nullptr);
    EXPECT_TRUE(gen->isVisible());
    EXPECT_EQ(gen->tfLength->text(), QStringLiteral("12"));
    EXPECT_FALSE(gen->cbSym->isChecked());
    EXPECT_EQ(gen->tfGenResult->text(), QString());
}

TEST_F(WinPwGenTest, LockAndClosingTheMainWindowCloseIt)
{
    app->AllWindowsClose();
    settle();
    EXPECT_EQ(Windows::LiveByName("WinPwGen"), nullptr);

    // The toolbar button belongs to the main window, so WinM() runs before it is clicked again.
    // The second half then checks that closing the main window alone takes the generator with it.
    app->WinM();
    openFromToolbar();
    win->close();
    settle();
    EXPECT_EQ(Windows::LiveByName("WinPwGen"), nullptr);
}

}  // namespace
