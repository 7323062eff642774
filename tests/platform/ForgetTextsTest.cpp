// What a line field lets go of when a lock empties it: its text and its undo history, and the
// copies of the text it held (its own and the one its layout shows) are overwritten, not merely
// freed. The process reads its own memory for the text afterwards.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "MarkerScan.h"
#include "core/SecretText.h"
#include "platform/Chooser.h"
#include "platform/ForgetTexts.h"
#include "platform/ListBox.h"

namespace {

class ForgetTextsTest : public ::testing::Test {
protected:
    int argc = 1;
    char arg0[8] = "keyloft";
    char* argv[2] = {arg0, nullptr};
    QApplication application{argc, argv};
    MarkerScan scan{"Vb3kYp"};
};

TEST_F(ForgetTextsTest, ALineFieldOverwritesTheTextItHeldAndDropsItsUndo)
{
    const struct {
        const char* what;
        QLineEdit::EchoMode echo;
        bool typed;
    } cases[] = {
        {"shown, set", QLineEdit::Normal, false},
        {"shown, typed", QLineEdit::Normal, true},
        {"masked, set", QLineEdit::Password, false},
        {"masked, typed", QLineEdit::Password, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit field;
        field.setEchoMode(c.echo);
        field.show();
        {
            QString text = scan.Add('F', number).text();
            if (c.typed) {
                QTest::keyClicks(&field, text);
            } else {
                field.setText(text);
            }
            SecretText::Wipe(text);  // the test's own copy, unless the field shares it
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(scan.Scan()[size_t(number)].utf16) << "the field holds it";

        ForgetTexts::Field(&field);
        EXPECT_TRUE(field.text().isEmpty());
        EXPECT_FALSE(field.isUndoAvailable());
        EXPECT_FALSE(scan.Scan()[size_t(number)].any()) << "left in freed memory";
        ++number;
    }
}

// Letters typed into a chooser, closed or open, search its rows; the chooser keeps what was
// typed so far. Forgetting the chooser overwrites that text.
TEST_F(ForgetTextsTest, AChoosersSearchTextIsOverwritten)
{
    // However slowly the keys come, they make one search.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    const struct {
        const char* what;
        bool open;
    } cases[] = {{"closed", false}, {"open", true}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chooser chooser;
        chooser.addItems({QStringLiteral("Home"), QStringLiteral("Work")});
        chooser.show();
        chooser.setFocus();
        if (c.open) chooser.showPopup();
        QWidget* typedInto = c.open ? static_cast<QWidget*>(chooser.view()) : &chooser;
        {
            QString text = scan.Add('S', number).text();
            QTest::keyClicks(typedInto, text);
            SecretText::Wipe(text);
        }
        ASSERT_TRUE(scan.Scan()[size_t(number)].utf16) << "the chooser holds the search";
        if (c.open) chooser.hidePopup();

        ForgetTexts::Chooser(chooser);
        EXPECT_EQ(chooser.count(), 0);
        EXPECT_FALSE(scan.Scan()[size_t(number)].any()) << "left in freed memory";
        ++number;
    }
    QApplication::setKeyboardInputInterval(interval);
}

// A chooser that goes (its window closed) overwrites its rows' texts and bytes where they lay,
// as a lock would.
TEST_F(ForgetTextsTest, AChooserThatGoesOverwritesItsRows)
{
    auto* chooser = new Chooser;
    std::vector<std::pair<int, const void*>> rows;
    for (int number = 0; number < 10; ++number) {
        const MarkerScan::Marker marker = scan.Add('R', number);
        chooser->addItem(marker.text());
        chooser->setItemData(number, marker.bytes().toByteArray(), Qt::UserRole);
        rows.emplace_back(marker.index(), chooser->itemText(number).constData());
        rows.emplace_back(marker.index(),
                          chooser->itemData(number, Qt::UserRole).toByteArray().constData());
    }
    chooser->setCurrentIndex(3);
    chooser->show();
    QCoreApplication::processEvents();
    for (const auto& [marker, at] : rows) ASSERT_TRUE(scan.ScanAt(at, 64)[size_t(marker)].any());

    delete chooser;
    for (const auto& [marker, at] : rows) {
        EXPECT_FALSE(scan.ScanAt(at, 64)[size_t(marker)].any()) << "row " << marker;
    }
}

// A title or a label that named an entry: the text it shows is replaced and overwritten where
// it lay, at once, and so is the one replaced after it.
TEST_F(ForgetTextsTest, ATitleOrALabelOverwritesTheTextItReplaces)
{
    QWidget window;
    QLabel label;
    window.show();
    label.show();
    const struct {
        const char* what;
        std::function<void(QString& kept, const QString& text)> set;
    } cases[] = {
        {"a window title",
         [&window](QString& kept, const QString& text) {
             ForgetTexts::SetTitle(window, kept, text);
         }},
        {"a label",
         [&label](QString& kept, const QString& text) { ForgetTexts::SetText(label, kept, text); }},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString kept;
        std::vector<std::pair<int, const void*>> shown;
        for (int n = 0; n < 3; ++n, ++number) {
            QString text = QStringLiteral("Title - ") + scan.Add('T', number).text();
            c.set(kept, text);
            SecretText::Wipe(text);  // the test's share only: the widget and kept hold it
            QCoreApplication::processEvents();
            shown.emplace_back(number, kept.constData());
            ASSERT_TRUE(scan.Scan()[size_t(number)].utf16) << "shown";
            // The one it replaced is overwritten already.
            if (n > 0) {
                const auto [before, at] = shown[size_t(n - 1)];
                EXPECT_FALSE(scan.ScanAt(at, 64)[size_t(before)].any()) << n;
            }
        }
        c.set(kept, QStringLiteral("Program"));
        QCoreApplication::processEvents();
        const auto [last, at] = shown.back();
        EXPECT_FALSE(scan.ScanAt(at, 64)[size_t(last)].any());
    }
}

// Lists and choosers keep the texts of rows that went until no view holds them; an empty name
// has no buffer to overwrite, so it is not kept. Fill after fill of rows with empty names
// (shown by a view, as the windows show them), nothing piles up.
TEST_F(ForgetTextsTest, FillsOfRowsWithEmptyNamesKeepNothingBehind)
{
    ListBox list;
    Chooser chooser;
    list.show();
    chooser.show();
    QCoreApplication::processEvents();
    const QStringList names{QString(), QStringLiteral(""), QStringLiteral("named")};
    size_t mostHeld = 0;
    for (int fill = 0; fill < 1000; ++fill) {
        std::vector<ListBoxRow> rows;
        for (const QString& name : names) rows.push_back({PackedCells{name}, -1, 0, 0});
        list.SetRows(std::move(rows));
        // What a view asks to draw the rows.
        for (int row = 0; row < list.ListCount(); ++row) {
            list.Model().data(list.Model().index(row), Qt::DisplayRole);
        }
        chooser.clear();
        chooser.addItems(names);
        if (fill % 100 == 0) QCoreApplication::processEvents();
        mostHeld = std::max({mostHeld, list.Model().LetGoHeld(), chooser.LetGoHeld()});
    }
    // At most the one text a view still draws.
    EXPECT_LE(mostHeld, 1u);
    // Let go of by the views too, every text is overwritten.
    list.DeleteAllRows();
    chooser.ForgetRows();
    EXPECT_EQ(list.Model().LetGoHeld(), 0u);
    EXPECT_EQ(chooser.LetGoHeld(), 0u);
}

}  // namespace
