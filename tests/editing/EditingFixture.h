#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "AppFixture.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"

// A started program over a store of a few entries (or an empty one), driven with real clicks
// and keys. Entries: Bank and " x" and "x" in Work, Mail in Home, Shop in UnGroup.
class EditingFixture : public AppFixture {
protected:
    struct Entry {
        QString name, group, password, url, note;
    };

    // Fills the stores, then starts the program. With no entries the store is left as a
    // first start makes it: no groups either.
    void start(const std::vector<Entry>& entries)
    {
        prepareStores(QStringLiteral("pwWin"));
        if (!entries.empty()) {
            std::vector<Insert> inserts;
            for (const char* group : {"Work", "Home"}) {
                inserts.push_back({QStringLiteral("insert into GroupTable values('1',?)"),
                                   {QString::fromLatin1(group)}});
            }
            for (const Entry& e : entries) {
                inserts.push_back(
                    {QStringLiteral("insert into ListTable values('2',?,?,'user','acc',?,?,'c',?)"),
                     {e.name, e.group, e.password, e.url, e.note}});
            }
            ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        }
        ASSERT_NO_FATAL_FAILURE(openMainWindow());
        fake.messages.clear();
    }

    // Starts the program over the stores and brings its main window to the front.
    void openMainWindow()
    {
        ASSERT_TRUE(makeApp().Event_Open());
        win = Windows::Live<WinMain>();
        ASSERT_NE(win, nullptr);
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    }

    static std::vector<Entry> standardEntries()
    {
        return {{"Bank", "Work", "pw'1\"\\", "https://bank.example", "line 1\nline 2"},
                {" x", "Work", "px", "", ""},
                {"x", "Work", "px2", "", ""},
                {"Mail", "Home", "pm", "mail.example", "mail note"},
                {"Shop", "UnGroup", "ps", "javascript:alert(1)", ""}};
    }

    static int rowOf(const ListBox* list, const QString& name)
    {
        for (int row = 0; row < list->ListCount(); ++row) {
            if (list->Cell(row, 0) == name) return row;
        }
        return -1;
    }
    static void clickRow(ListBox* list, int row, bool twice = false)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        if (twice) {
            // The first click of a double-click selects; the second comes as a double-click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        }
    }
    // Bank (of the standard entries), loaded in the Detail Form under its group Work.
    void loadBank()
    {
        chooseGroup(QStringLiteral("Work"));
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        chooseEntry(QStringLiteral("Bank"));
        ASSERT_EQ(win->TFName->text(), QStringLiteral("Bank"));
    }

    void chooseGroup(const QString& name) { clickRow(win->lbGroup, rowOf(win->lbGroup, name)); }
    void chooseEntry(const QString& name) { clickRow(win->lbList, rowOf(win->lbList, name)); }
    QString selectedEntry() const
    {
        const int row = win->lbList->ListIndex();
        return row < 0 ? QStringLiteral("<none>") : win->lbList->Cell(row, 0);
    }
    QString selectedGroup() const
    {
        const int row = win->lbGroup->ListIndex();
        return row < 0 ? QStringLiteral("<none>") : win->lbGroup->Cell(row, 0);
    }
    QStringList listed(const ListBox* list) const
    {
        QStringList names;
        for (int row = 0; row < list->ListCount(); ++row) names << list->Cell(row, 0);
        return names;
    }

    // Real key presses, one a character; characters beyond Latin-1 as the keyboard gives them.
    static void keys(QWidget* field, const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString unit = text.mid(i, n);
            if (n == 1 && unit[0].unicode() < 0x80) {
                QTest::keyClicks(field, unit);
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, unit, Qt::NoModifier);
            }
            i += n - 1;
        }
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Clicks into the field and types: the field takes the focus the way a user gives it.
    static void typeInto(QWidget* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        if (qobject_cast<QLineEdit*>(field) != nullptr) {
            QTest::keyClick(field, Qt::Key_End);
        } else {
            QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        }
        keys(field, text);
    }
    static void replaceText(QWidget* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        keys(field, text);
    }
    static void tabOut(QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }

    // Every stored entry as "Name|GroupName|Username|Pw|Temp", in database order.
    QStringList stored()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, GroupName, Username, Pw, Temp FROM "
                                         "ListTable ORDER BY rowid"));
    }
    QStringList storedGroups()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT GroupName FROM GroupTable"));
    }

    // Opens the context menu of the target with a context click at `at`, and chooses the
    // item of that caption (in a submenu when `sub` is given). Returns what the menu offered.
    QStringList contextChoose(QWidget* target, QPoint at, const QString& caption,
                              const QString& sub = {})
    {
        QStringList offered;
        // Answered once the menu is up (it is modal).
        std::function<void()> answer;
        answer = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                QTimer::singleShot(10, answer);
                return;
            }
            for (QAction* action : menu->actions()) {
                offered << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->menu() != nullptr) {
                    for (QAction* inner : action->menu()->actions())
                        offered << "  " + inner->text();
                }
            }
            // Chosen by keys, as a user would: the row made active, then Return (a submenu is
            // opened with Right first).
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || caption.isEmpty()) continue;
                if (sub.isEmpty() && action->text() == caption) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
                if (!sub.isEmpty() && action->text() == sub) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Right);
                    QTimer::singleShot(0, [caption] {
                        auto* inner = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        if (inner == nullptr) return;
                        for (QAction* row : inner->actions()) {
                            if (row->text() == caption) {
                                inner->setActiveAction(row);
                                QTest::keyClick(inner, Qt::Key_Return);
                                return;
                            }
                        }
                        while (QWidget* open = QApplication::activePopupWidget()) open->close();
                    });
                    return;
                }
            }
            menu->close();
        };
        QTimer::singleShot(0, answer);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        // The offscreen desktop does not give the window back its activation after a popup,
        // as a real one does.
        if (QApplication::activeWindow() == nullptr) {
            target->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(target->window()));
        }
        return offered;
    }

    WinMain* win = nullptr;
};
