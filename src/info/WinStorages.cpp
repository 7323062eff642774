/*
 * Sets up three stacked lists and holds the App method that fills them. The constructor leaves the
 * lists empty; UpdatelbStorages fetches the viewer through Windows, reads each table with its
 * StoreRows function and hands the rows to the matching list. Cells are matched to headings by
 * position, so the headings here and the columns of each SELECT must keep the same order and
 * number.
 */
#include "info/WinStorages.h"

#include <QLabel>

#include "app/App.h"
#include "app/Windows.h"
#include "info/StoreRows.h"
#include "platform/ColumnListBox.h"
#include "platform/DesignLabel.h"
#include "platform/WindowKinds.h"

namespace {

// Positions are relative to the window and fixed, as no layout moves the box later.
ColumnListBox* list(QWidget* parent, const char* name, const QStringList& headings, int first,
                    QRect rect)
{
    auto* box = new ColumnListBox(headings, first, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    return box;
}

}  // namespace

WinStorages::WinStorages() : QWidget(nullptr, WindowKinds::NoMaximise)
{
    setObjectName(QStringLiteral("WinStorages"));
    setWindowTitle(QStringLiteral("Storages"));
    setFixedSize(872, 517);

    Label1 =
        DesignLabel(this, "Label1", QStringLiteral("Initial from StorageDB"), {20, 14, 208, 20});
    lbStorageValue = list(this, "lbStorageValue", {QStringLiteral("Nama"), QStringLiteral("Value")},
                          200, {20, 38, 832, 122});
    Label2 =
        DesignLabel(this, "Label2", QStringLiteral("ListTable from DataDB"), {26, 172, 208, 20});
    lbList =
        list(this, "lbList",
             {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Group"),
              QStringLiteral("Username"), QStringLiteral("Acc. Number"), QStringLiteral("Password"),
              QStringLiteral("URL"), QStringLiteral("Comment"), QStringLiteral("Content")},
             40, {26, 194, 832, 122});
    Label3 =
        DesignLabel(this, "Label3", QStringLiteral("GroupTable from DataDB"), {26, 330, 208, 20});
    lbGroup = list(this, "lbGroup", {QStringLiteral("No"), QStringLiteral("Group")}, 100,
                   {26, 352, 832, 145});

    setTabOrder(lbStorageValue, lbList);
    setTabOrder(lbList, lbGroup);
    WindowKinds::CentreOnMainScreen(*this);
}

// Each list is emptied just before its own read, so a fill replaces the one before it. A read
// that fails is reported, without a rollback, and leaves its list empty.
void App::UpdatelbStorages()
{
    WinStorages* viewer = Windows::Get<WinStorages>();
    // The reader is an auto parameter, so one body serves all three StoreRows functions.
    const auto fill = [this](ColumnListBox* box, Database& db, auto read) {
        box->DeleteAllRows();
        auto rows = read(db);
        if (!rows) {
            DisplayDatabaseError(false);
            // Leaves only this fill, not the whole method: if the settings read fails, the entries
            // and groups are still read, and each further failure is reported on its own.
            return;
        }
        // Hands the rows over without copying them; they are not used again here.
        box->SetRows(std::move(*rows));
    };
    // StoragesDB and DataDB must both be set by now, since they are dereferenced without a check.
    fill(viewer->lbStorageValue, *StoragesDB, StoreRows::Settings);
    fill(viewer->lbList, *DataDB, StoreRows::Entries);
    fill(viewer->lbGroup, *DataDB, StoreRows::Groups);
}
