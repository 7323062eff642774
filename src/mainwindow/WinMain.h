#pragma once

#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/EntryQueries.h"
#include "generator/QuickGenerator.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"

class AnchorLayout;
class Canvas;
class ContentEditor;
class QMimeData;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class NoteArea;
class QPushButton;
class QStackedWidget;

// The main window: the hub from which every other window opens. Its controls are public
// members named as elsewhere in the program refers to them (WinMain.lbList, WinMain.bbMini).
// All of them are children of the content area (Content()), placed at their design rectangles
// by their edge locks; the menu bar sits above that area.
class WinMain : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 850;
    static constexpr int DesignHeight = 491;

    WinMain();
    ~WinMain() override;

    // The 850 x 491 area that holds every control.
    QWidget* Content() const { return m_content; }

    // ---- Window events (WinMain.cpp, NarrowMode.cpp) ----------------------------------
    void Event_Open();
    void Event_Close();
    // Every step of a resize, and its end (a short pause after the last step).
    void Event_Resizing();
    void Event_Resized();
    // The resize rules for a given window width; the two events above run them.
    void ResizeStep(int width);
    void ResizeEnded(int width);
    // Runs Event_Resized once it times out, restarted by every step.
    const QTimer& ResizeEndTimer() const { return m_resizeEnd; }

    // ---- Narrow mode (NarrowMode.cpp) -------------------------------------------------
    // Brings the window into line with bbMini: narrow while it is down.
    void MiniWin();
    void bbMini_Action();
    void bbMini_MouseEnter();
    void bbMini_MouseExit();
    // Brings the content editor back: the window leaves narrow mode (or a narrowing drag under
    // way) at its normal width.
    void LeaveNarrowMode();

    // ---- Tooltip bar and hover hints (TooltipBar.cpp) ---------------------------------
    using HoverHandler = void (WinMain::*)();
    // Runs enter when the mouse enters the control, and exit (when given) when it leaves.
    void OnHover(QWidget* control, HoverHandler enter, HoverHandler exit = nullptr);
    // Runs a function when the control receives an event of that type, before the control's
    // own handling, which goes on.
    void OnEvent(QObject* control, QEvent::Type type, std::function<void()> run);
    void LabelLeft_Open();
    void bbHideTool_Action();
    void bbHideTool_MouseEnter();
    void bbHideTool_MouseExit();
    void bbGenerator_Action();
    void bbGenerator_MouseEnter();
    void bbLock_MouseEnter();
    void LabelSumGroup_MouseEnter();
    void LabelSumName_MouseEnter();

    // ---- Hidden controls and uncalled methods (HiddenControls.cpp) --------------------
    void ConnectHiddenControls();
    void bbStorage_Open();
    void bbStorage_Action();
    void PushButton1_Action();
    void bbSetting_Action();
    void bbOption_Action();
    void bbStorage_MouseEnter();
    void bbSetting_MouseEnter();
    void bbOption_MouseEnter();
    void LabelSumContent_MouseEnter();
    void bbGrouAZ_MouseEnter();
    void bbGrouAZ_MouseExit();
    void bbGroupZA_MouseEnter();
    void bbGroupZA_MouseExit();
    void bbNameAZ_MouseEnter();
    void bbNameAZ_MouseExit();
    void bbNameZA_MouseEnter();
    void bbNameZA_MouseExit();
    // Puts a chosen text file into hidden cell 1 of the entry list's first row.
    void Import();

    // ---- Content editor, entry list and saving (editing/*.cpp) -------------------------
    // What the editor does is ContentEditor's; these are the names the program calls.
    ContentEditor& Editor() const { return *m_editor; }
    // The editor's gate (ContentEditor::SavePending): what was typed is saved before anything
    // replaces it. False when the save was refused or failed: the caller stops.
    bool SavePending();
    // Lays the content editor out for bbDetail: down the Detail Form, up the Note Form.
    void DetailUpdate();
    void PopNewUpdate();
    // Loads the selected entry into the editor; CallNoteClear empties it.
    void CallNote();
    void CallNoteClear();
    void LabelContentUpdate();
    // Sets the window title; the one it replaces (which may name a group and an entry) is
    // overwritten.
    void ShowTitle(const QString& title);
    // Titles the window by what it shows (a group, an entry): the program's name before it
    // unless the window is narrow. Built in one buffer, overwritten once the title is set.
    void ShowTitleOf(const QString& shown);
    void ShowPW();
    void DocNewButton();
    void DocEditButton();
    // Saves the editor: a new entry with none selected (Detail Form; the Note Form opens
    // WinNewList), else the selected entry.
    void Save();
    void DocNewItem();
    void DocEditItem();
    // After a save: refills the entry list and selects the saved entry by its rowid. Given a
    // group (a new entry), the group list is refilled first and that group chosen: by its row
    // when the form had one (a group that only shows alike is another), else by name.
    // Titles the window by the chosen group, naming no entry ("Home" with none chosen).
    void TitleByGroup();
    void ShowSavedEntry(qint64 rowid, const std::optional<QString>& group = std::nullopt,
                        const std::optional<EntryQueries::GroupRow>& groupRow = std::nullopt);
    void ConnectEntryList();
    void lbList_Change();
    void lbList_DoubleClick();
    // Fills the drag of a row: the entry's note as plain text. True: the drag goes ahead.
    bool lbList_DragRow(QMimeData& item, int row);
    void lbList_MouseEnter();
    void lbList_ConstructContextualMenu(QMenu& menu);
    void lbList_ContextualMenuAction(const QString& caption);
    void bbCreateDoc_Action();
    // The editor's gear buttons: a new user name or password from Quick, and their hints.
    void bbUNgen_Action();
    void bbPWgen_Action();
    void bbUNgen_MouseEnter();
    void bbPWgen_MouseEnter();
    // The main window's quick generator, for the content editor's gear buttons.
    QuickGenerator Quick;

    // ---- Browsing: group list, search box, deletion, totals (browse/*.cpp) -------------
    void ConnectGroupList();
    // The group of a row of the group list, as a command names it: by its rowid and its name
    // as listed, so a name stored as NULL or as bytes that are not UTF-8 is met too.
    EntryQueries::GroupRow GroupRowAt(int row) const;
    // The name as stored that the entry list's row carries: what a command checks the row by.
    StoredValue EntryNameAt(int row) const;
    // The selected group; nullopt with none selected.
    std::optional<EntryQueries::GroupRow> SelectedGroup() const;
    void lbGroup_Change();
    void lbGroup_ConstructContextualMenu(QMenu& menu);
    // Runs the context menu's command of that caption.
    void lbGroup_ContextualMenuAction(const QString& caption);
    void lbGroup_DoubleClick();
    void lbGroup_MouseEnter();
    void ConnectSearchBox();
    bool tfsearch_MouseDown();
    void tfsearch_MouseEnter();
    void tfsearch_TextChange();
    // The entry-list rows of a filter, passwords masked unless bbShow is down; a failed read
    // is reported and gives nothing.
    std::optional<std::vector<ListBoxRow>> ReadEntryRows(const EntryQueries::Filter& filter);
    // The modal "Delete Data" question about what; true only for "Delete".
    bool ConfirmDelete(const QString& what);
    // The question about the entry of that row of the entry list, named as the store holds it;
    // false without asking when the row is no longer stored.
    bool ConfirmDeleteEntry(int row);
    void LabelRightUpdate();
    void GroupDelOnOff();
    void DocDelOnOff();

    // ---- Lock (security/Lock.cpp) -----------------------------------------------------
    void ConnectLock();
    // Shows the login window and closes or hides every window that reaches the stores; with
    // no master password set, shows the no-password notice instead.
    void Lock();
    // Lock and Exit save what the editor holds first. When it cannot be saved (the save was
    // refused or failed, or the store saves nothing more since a save and its undo both
    // failed), the person chooses: Keep Editing (false: the program stays as it is, and the
    // question said so) or give up the change and go on (true). False too when the change went
    // to the new-entry window.
    enum class Going { Lock, Quit };
    bool SavedOrGivenUp(Going going);
    static inline const QString NotSavedMessage =
        QStringLiteral("The change in the editor was not saved.");
    static inline const QString UnsavableMessage = QStringLiteral(
        "The change in the editor cannot be saved: the entries store saves nothing more, since a "
        "save failed and could not be taken back. The entries open again as the file holds "
        "them.");
    void bbLock_Action();
    void Lockk_Action();
    // After the login that ends a lock: the lists and the editor are filled again, with the
    // group and the entry that were selected. Nothing unless a lock emptied them and the store
    // is open again.
    void FillAfterLogin();
    // ---- Entry and group toolbar buttons (browse/ToolbarButtons.cpp) -------------------
    void ConnectToolbarButtons();
    void bbDelDoc_Action();
    // Gives the copy button its caption and its drop-down of copy rows and "Export Doc".
    void bbCopyDoc_Open();
    // Runs the drop-down row of that caption.
    void bbCopyDoc_Action(const QString& caption);
    void bbCreateGroup_Action();
    void bbDelGroup_Action();
    void bbCreateDoc_MouseEnter();
    void bbDelDoc_MouseEnter();
    void bbCopyDoc_MouseEnter();
    void bbCreateGroup_MouseEnter();
    void bbCreateGroup_MouseExit();
    void bbDelGroup_MouseEnter();
    void PopupColumn_MouseEnter();
    void PopupContains_Open();
    // Shows the export window (WinExport), which comes with the export.
    void ShowExportWindow();

    // ---- Controls, by area (WinMainLayout.cpp) ----------------------------------------
    // Toolbar: group side, search box, entry side.
    BevelButton* bbCreateGroup = nullptr;
    BevelButton* bbDelGroup = nullptr;
    BevelButton* bbLock = nullptr;
    QFrame* Rectangle1 = nullptr;  // frame of the search box
    QLineEdit* tfsearch = nullptr;
    Canvas* Canvas1 = nullptr;  // the magnifier
    QComboBox* PopupColumn = nullptr;
    BevelButton* bbCreateDoc = nullptr;
    BevelButton* bbDelDoc = nullptr;
    BevelButton* bbCopyDoc = nullptr;
    BevelButton* bbDetail = nullptr;  // toggle: down = Detail Form
    BevelButton* bbShow = nullptr;    // toggle: down = passwords shown
    BevelButton* bbGenerator = nullptr;
    QFrame* SepWinAtas = nullptr;

    // Tooltip bar.
    Canvas* Canvas2 = nullptr;
    QLabel* LabelLeft = nullptr;
    BevelButton* bbHideTool = nullptr;  // toggle: down = bar closed
    QFrame* Separator2 = nullptr;

    // Column-header strip.
    QLabel* Label1 = nullptr;
    QFrame* Separator4 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Separator5 = nullptr;
    QLabel* LabelContent = nullptr;
    BevelButton* bbEditList = nullptr;  // the save button
    BevelButton* bbMini = nullptr;      // toggle: down = narrow mode
    QFrame* Separator1 = nullptr;

    // Group list and entry list.
    ListBox* lbGroup = nullptr;
    ListBox* lbList = nullptr;

    // Content editor: one page inside the frame RecFull.
    QStackedWidget* PPanelMain = nullptr;
    QFrame* RecFull = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* TFName = nullptr;
    QLabel* LabelGroup = nullptr;
    QComboBox* PopNew = nullptr;
    QLabel* LabelUN = nullptr;
    QLineEdit* TFun = nullptr;
    BevelButton* bbUN = nullptr;
    BevelButton* bbUNgen = nullptr;
    QLabel* LabelAcc = nullptr;
    QLineEdit* tfAcc = nullptr;
    BevelButton* bbACC = nullptr;
    QLabel* LabelPW = nullptr;
    QLineEdit* tfPW = nullptr;
    BevelButton* bbPW = nullptr;
    BevelButton* bbPWgen = nullptr;
    QLabel* LabelURL = nullptr;
    QLineEdit* tfURL = nullptr;
    BevelButton* bbURL = nullptr;
    BevelButton* bbURLshow = nullptr;
    QLabel* LabelComment = nullptr;
    QLineEdit* tfComment = nullptr;
    BevelButton* bbComment = nullptr;
    QLabel* LabelNote = nullptr;
    QFrame* RecNote = nullptr;  // frame of the note
    NoteArea* tfTemp = nullptr;
    BevelButton* bbNote = nullptr;

    // Status bar.
    QFrame* Separator3 = nullptr;
    Canvas* Canvas3 = nullptr;
    QLabel* LabelSumGroup = nullptr;
    QLabel* LabelSumName = nullptr;

    // Hidden controls: part of the layout, never shown.
    BevelButton* bbStorage = nullptr;
    BevelButton* bbGrouAZ = nullptr;
    BevelButton* bbGroupZA = nullptr;
    BevelButton* bbNameAZ = nullptr;
    BevelButton* bbNameZA = nullptr;
    QComboBox* PopupContains = nullptr;
    BevelButton* bbSetting = nullptr;
    BevelButton* bbOption = nullptr;
    QPushButton* Lockk = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* LabelSumContent = nullptr;

    // ---- Menu commands (MenuCommands.cpp) ---------------------------------------------
    // Installs MenuBar1 as this window's menu bar, binds the command table and keeps the
    // enabled states current. Run once, at the end of the constructor.
    void InstallMenus();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    // The command table's handlers; true when the command counts as handled.
    bool _FileExport_Action();
    bool _GroupEdit_Action();
    bool _GroupDel_Action();
    bool _GroupDeleteAll_Action();
    bool _GroupNew_Action();
    bool _DocNew_Action();
    bool _FileImport_Action();
    bool _FileLock_Action();
    bool _FileQuit_Action();
    bool _FileRemoveMasterPassword_Action();
    bool _FileSetPassword_Action();
    bool _HelpAbout_Action();
    bool _HelpHelp_Action();
    bool _HelpHomePage_Action();
    bool _ToolsPasswordGenerator_Action();
    bool _ToolsSetting_Action();
    bool _DocEdit_Action();
    bool _DocsCopy_Action();
    bool _DocsDeleteAll_Action();
    bool _DocDel_Action();
    bool _DocsOpenURL_Action();
    bool _CopyNametoClipboard_Action();
    bool _CopyAccNumbertoClipboard_Action();
    bool _CopyCommenttoClipboard_Action();
    bool _CopyGrouptoClipboard_Action();
    bool _CopyPasswordtoClipboard_Action();
    bool _CopyContenttoClipboard_Action();
    bool _CopyUsernametoClipboard_Action();
    bool _CopyURLtoClipboard_Action();
    bool _HelpReadDetail_Action();
    bool _HelpWhatNew_Action();
    bool _ViewViewTooltipbar_Action();
    bool _FileSave_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction steps (WinMainLayout.cpp, WinMain.cpp).
    void CreateControls();
    void OpenControls();
    void Layout();
    void restoreMarkedGroup();
    // Places RecNote and tfTemp for the form that bbDetail chooses at the current size, and
    // clips the editor's controls to its pane.
    void PlaceEditor();
    // Lock: the lists, the editor and the captions let go of every entry value (Lock.cpp).
    void forgetEntries();
    // Edit Doc and double-click: WinEditList in narrow mode, else the Detail Form.
    void editSelected();
    bool refreshListedRow(qint64 rowid);
    // Shows or hides the controls that narrow mode hides; the tooltip bar's two only while
    // the bar is not closed by its own toggle.
    void ShowFrameControls(bool shown);
    // Narrow mode hides the editor: the focus leaves its fields for the entry list. False when
    // a save refused on the way brought the editor back: the window is no longer narrow.
    bool focusOutOfHiddenEditor();
    // Whether the window's focus is in one of the editor's fields.
    bool editorHasFocus() const;

    // A resize whose live rules have run: the editor's form before the first of them.
    struct Drag {
        bool detailAtStart;
    };

    QWidget* m_content = nullptr;
    ContentEditor* m_editor = nullptr;
    AnchorLayout* m_layout = nullptr;
    QHash<std::pair<const QObject*, int>, std::function<void()>> m_events;
    QTimer m_resizeEnd;
    std::optional<Drag> m_drag;
    // Set by a lock: the group and the entry that were selected, by rowid.
    struct Reopen {
        std::optional<qint64> group;
        std::optional<qint64> entry;
    };
    std::optional<Reopen> m_reopen;
    QString m_title;
};
