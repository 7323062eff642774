#pragma once

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The export window: writes the entries of the main window's chosen group to a text file the
// user names, one line per entry, of the fields chosen in the eight pop-ups joined by the
// separator. Its group pop-up mirrors the main window's group list: it follows the list's
// selection, and a choice in it selects that group there, so what the user sees is what OK
// exports.
class WinExport : public QWidget {
    Q_OBJECT

public:
    static constexpr int FieldCount = 8;
    static inline const QString InitialSeparator = QStringLiteral("     ,    ");

    WinExport();

    // Fills the group pop-up from the main window's group list, or closes the window at once
    // when that list is empty.
    void Event_Open() { PopupGroup_Open(); }
    void PopupGroup_Open();
    void PushOK_Action();
    void PushCancel_Action();

    QLabel* Label2 = nullptr;
    QComboBox* PopupGroup = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* tfspa = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* Popup1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Popup2 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* Popup3 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* Popup4 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* Popup5 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Popup6 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* Popup7 = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* Popup8 = nullptr;
    QPushButton* PushOK = nullptr;
    QPushButton* PushCancel = nullptr;

    // Popup1 to Popup8, in field order.
    std::array<QComboBox*, FieldCount> FieldPopups() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runExport(const QString& separator, const QString& path);
    void fillGroups();
    void followMainSelection();
    void PopupGroup_Change(int index);
};
