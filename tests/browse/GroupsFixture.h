#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <functional>
#include <optional>

#include "AppFixture.h"
#include "ReadLock.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

// A started program over a store with the two pseudo-groups, Work and Home, and the entries
// Bank and Mail in Work, Roof in Home and Loose in UnGroup.
class GroupsFixture : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        std::vector<Insert> inserts;
        for (const char* group : {"Work", "Home"}) {
            inserts.push_back({QStringLiteral("insert into GroupTable values(1, ?)"),
                               {QString::fromLatin1(group)}});
        }
        const char* const entries[][3] = {{"Bank", "Work", "pin"},
                                          {"Roof", "Home", "tiles"},
                                          {"Mail", "Work", "s3cret"},
                                          {"Loose", "UnGroup", "end"}};
        for (const auto& e : entries) {
            inserts.push_back(
                {QStringLiteral("insert into ListTable values(2, ?, ?, 'user-' || ?1, "
                                "'acc-' || ?1, ?3, 'https://' || ?1 || '.example', "
                                "'comment-' || ?1, 'note of ' || ?1)"),
                 {QString::fromLatin1(e[0]), QString::fromLatin1(e[1]),
                  QString::fromLatin1(e[2])}});
        }
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        ASSERT_TRUE(makeApp().Event_Open());
        main = Windows::Live<WinMain>();
        ASSERT_NE(main, nullptr);
        QApplication::setActiveWindow(main);  // shortcuts reach the active window only
        before = snapshot();
    }

    static void clickRow(ListBox* list, int row, bool twice = false)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList cells(const ListBox* list, int column = 0)
    {
        QStringList texts;
        for (int row = 0; row < list->ListCount(); ++row) texts << list->Cell(row, column);
        return texts;
    }
    int groupRow(const QString& name) const { return cells(main->lbGroup).indexOf(name); }
    void chooseGroup(const QString& name) { clickRow(main->lbGroup, groupRow(name)); }
    int entryRow(const QString& name) const { return cells(main->lbList).indexOf(name); }
    void chooseEntry(const QString& name) { clickRow(main->lbList, entryRow(name)); }

    QStringList storedGroups()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select GroupName from GroupTable order by rowid"));
    }
    QStringList storedEntries()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select Name, GroupName from ListTable order by rowid"));
    }
    QStringList snapshot() { return storedGroups() + storedEntries(); }

    // One write of the entries store that fails: a trigger that refuses it with "refused", or
    // with none another connection's read that holds off the commit.
    struct Failure {
        const char* step;
        const char* trigger;
    };

    // Runs act while the write fails, then lets writes through again. The failure was reported
    // (one box, of the entries store) and rolled back; a later commit finds nothing of it
    // pending.
    void underFailure(const Failure& f, const std::function<void()>& act)
    {
        fake.messages.clear();
        if (f.trigger != nullptr) {
            ASSERT_TRUE(app->DataDB->SQLExecute(
                QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused'); end")
                    .arg(QLatin1String(f.trigger))));
            ASSERT_TRUE(app->DataDB->Commit());
        }
        {
            std::optional<ReadLock> reader;
            if (f.trigger == nullptr) {
                ASSERT_TRUE(reader.emplace(folder.file(EntriesStore::FileName)).held());
            }
            act();
        }
        ASSERT_EQ(fake.messages.size(), 1) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: ")));
        if (f.trigger != nullptr) {
            EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("refused")));
        }
        ASSERT_TRUE(app->DataDB->Commit());
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("drop trigger if exists refuse")));
        ASSERT_TRUE(app->DataDB->Commit());
    }

    WinMain* main = nullptr;
    QStringList before;  // the store as the test began
};
