#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "app/App.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"

// A data folder, the fake desktop services and an application object over that folder.
class AppFixture : public ::testing::Test {
protected:
    // Builds the App (not yet opened) over the folder.
    App& makeApp()
    {
        app = std::make_unique<App>(argc, argv, folder.path());
        return *app;
    }

    // Makes both stores as a first start would, with the given pwWin value.
    void prepareStores(const QString& pwWin)
    {
        Database data(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(data.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(data));
        ASSERT_TRUE(data.Commit());
        Database settings(folder.file(SettingsStore::FileName));
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
        ASSERT_TRUE(settings.SQLExecute(
            QStringLiteral("update Initial set Value=? where Name='pwWin'"), {pwWin}));
        ASSERT_TRUE(settings.Commit());
    }

    // One statement that fills the entries store, with the values it binds.
    struct Insert {
        QString sql;
        QStringList values;
    };

    // Adds the pseudo-groups and what the statements insert to the entries store that
    // prepareStores made, in one commit on a connection of its own.
    void seedEntriesStore(const std::vector<Insert>& inserts)
    {
        Database data(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(data.Connect());
        ASSERT_TRUE(EntriesStore::SeedGroups(data));
        for (const Insert& insert : inserts) {
            ASSERT_TRUE(data.SQLExecute(insert.sql, insert.values)) << insert.sql.toStdString();
        }
        ASSERT_TRUE(data.Commit());
    }

    static QList<QWidget*> visibleWindows()
    {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow()) shown << w;
        }
        return shown;
    }

    // Every row of a table as "a|b|..." in store order, read on a separate connection.
    QStringList storedRows(const QString& file, const QString& sql)
    {
        Database db(folder.file(file));
        EXPECT_TRUE(db.Connect());
        QStringList rows;
        auto rs = db.SQLSelect(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            QStringList row;
            for (const QString& column : rs->columns()) row << rs->Field(column);
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Runs the event loop until the program quits; 99 when it never does.
    static int execUntilQuit()
    {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog,
                         [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        return QApplication::exec();
    }

    // Ends the application object. Input events the test queued and objects handed to
    // deleteLater (a finished login thread, say) go first; the hand-over itself may still be a
    // queued call. Input left queued would reach the next application object of the process,
    // whose pointing device is not the one it names.
    void discardApp()
    {
        if (app) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    void TearDown() override { discardApp(); }

    TempFolder folder;
    FakePlatform fake;
    int argc = 1;
    char arg0[8] = "keyloft";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<App> app;
};
