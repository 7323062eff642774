#pragma once

#include <QWidget>

class ColumnListBox;
class QLabel;

// The store viewer: the raw rows of the settings table and of both entries tables, as filled
// by App::UpdatelbStorages. It never shows a password or the master password record.
class WinStorages : public QWidget {
    Q_OBJECT

public:
    WinStorages();

    QLabel* Label1 = nullptr;
    ColumnListBox* lbStorageValue = nullptr;
    QLabel* Label2 = nullptr;
    ColumnListBox* lbList = nullptr;
    QLabel* Label3 = nullptr;
    ColumnListBox* lbGroup = nullptr;
};
