#pragma once

#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;

// The program's one menu bar: File, Group, Docs (with its Copy submenu), Tools, View and
// Help. Structure only: every menu and item carries its name as objectName, and the main
// window binds its handlers and sets the enabled states by those names.
class MenuBar1 : public QMenuBar {
    Q_OBJECT

public:
    // Builds the whole bar.
    MenuBar1();

    // The one instance, built on first use. The main window takes it over with setMenuBar;
    // when that window has been discarded, the next call builds a fresh bar.
    static MenuBar1* Instance();

    // The item (or menu, or the Copy submenu's action) of that name anywhere in the bar, or
    // nullptr.
    QAction* Item(const QString& name) const;
    // The menu or submenu of that name, or nullptr.
    QMenu* Menu(const QString& name) const;

    // One build step per menu, in this order.
    void Untitled0();  // File
    void Untitled1();  // Group
    void Untitled2();  // Docs, with the Copy submenu
    void Untitled3();  // Tools
    void Untitled4();  // View
    void Untitled5();  // Help
};
