#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "AppFixture.h"
#include "app/Windows.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

// A started program with entries in three groups and no master password, its main window in
// front with the group "Work" and its second entry selected.
class SecurityFixture : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        std::vector<Insert> inserts;
        for (const QString& group : {QStringLiteral("Work"), QStringLiteral("Home")}) {
            inserts.push_back({QStringLiteral("insert into GroupTable values('1',?)"), {group}});
        }
        for (const QStringList& e : Entries) {
            inserts.push_back(
                {QStringLiteral("insert into ListTable values('2',?,?,'u','a',?,?,'c','n')"),
                 e + QStringList{webAddress(e)}});
        }
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        ASSERT_TRUE(makeApp().Event_Open());
        win = Windows::Live<WinMain>();
        ASSERT_NE(win, nullptr);
        QApplication::setActiveWindow(win);
        clickRow(win->lbGroup, 2);
        ASSERT_EQ(win->lbGroup->Cell(2, 0), QStringLiteral("Work"));
        clickRow(win->lbList, 1);
        ASSERT_EQ(win->lbList->Cell(1, 0), QStringLiteral("Mail"));
        fake.messages.clear();
    }

    // Name, group, password of every entry, as the stores hold them at the start.
    inline static const QList<QStringList> Entries{
        {"Bank", "Work", "b4nk!"},
        {"Mail", "Work", "m@il"},
        {"Gym", "Home", "gym 1"},
        {"Loose", "UnGroup", ""},
    };

    // An entry's URL: long enough to look for in a sealed file, where a short name or password
    // would turn up by chance.
    static QString webAddress(const QStringList& entry)
    {
        return QStringLiteral("https://") + entry[0].toLower() + QStringLiteral(".example");
    }

    // The entries as the program's own connection reads them after a commit: whatever the
    // store looks like on disk, the program must still see every one of them.
    QList<QStringList> storedEntries()
    {
        EXPECT_TRUE(app->DataDB->Commit());
        QList<QStringList> rows;
        auto rs = app->DataDB->SQLSelect(
            QStringLiteral("select Name, GroupName, Pw from ListTable order by rowid"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            rows << QStringList{rs->Field(QStringLiteral("Name")),
                                rs->Field(QStringLiteral("GroupName")),
                                rs->Field(QStringLiteral("Pw"))};
        }
        return rows;
    }

    // The values of the settings rows named pwWin, read from the file after a commit.
    QStringList storedPwWin()
    {
        EXPECT_TRUE(app->StoragesDB->Commit());
        return storedRows(QStringLiteral("storage.kfs"),
                          QStringLiteral("select Value from Initial where Name='pwWin'"));
    }

    QAction* item(const char* name) const
    {
        QAction* found = MenuBar1::Instance()->Item(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static void clickRow(ListBox* list, int row)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Replaces what a field holds by typing.
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Sets the master password without a dialog (one hash).
    void setMasterPassword(const QString& password)
    {
        ASSERT_TRUE(app->RewriteMasterPassword(password));
        app->StoragesGetUpdate();
    }

    // A settings store that refuses every new row.
    void refuseSettingsWrites()
    {
        ASSERT_TRUE(app->StoragesDB->SQLExecute(
            QStringLiteral("create trigger refuse before insert on Initial "
                           "begin select raise(abort, 'refused'); end")));
        ASSERT_TRUE(app->StoragesDB->Commit());
    }

    WinMain* win = nullptr;
};
