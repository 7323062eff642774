/*
 * Builds the export window and turns its choices into one ExportWriter run. The constructor lays
 * out the controls from the FieldRows table; PopupGroup_Open must then run to fill the group
 * pop-up and tie it to the main window's list. From there the selection travels both ways: changes
 * in the list are copied to the pop-up with its signals blocked, and a user's choice in the pop-up
 * moves the list's selection once pending edits are saved. OK checks the separator and asks for a
 * path, then runExport reads the field pop-ups and the main window's selected group and turns the
 * outcome into a message.
 */
#include "export/WinExport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <limits>

#include "app/App.h"
#include "app/Windows.h"
#include "core/ShownText.h"
#include "export/ExportWriter.h"
#include "mainwindow/WinMain.h"
#include "platform/Chooser.h"
#include "platform/ChooserRows.h"
#include "platform/DesignLabel.h"
#include "platform/DesignText.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"
#include "platform/WindowKinds.h"

namespace {

// Holds the label and pop-up as pointers to WinExport members, so that one loop in the constructor
// can create each pair and store it in its named member.
struct FieldRow {
    QLabel* WinExport::*label;
    QComboBox* WinExport::*popup;
    const char* caption;
    const char* exportItem;
    int top;  // of the label; the pop-up sits one pixel higher
};

// The rows stand in field order: row k must name the member that FieldPopups returns at k, because
// the constructor derives object names from the row's position and runExport uses the same
// position as the index into ExportWriter::Fields. The last row, captioned "Note:", therefore
// chooses ExportWriter's Temp field.
constexpr std::array<FieldRow, WinExport::FieldCount> FieldRows{{
    {&WinExport::Label3, &WinExport::Popup1, "Name:", "Export Name", 96},
    {&WinExport::Label4, &WinExport::Popup2, "Group:", "Export Group", 129},
    {&WinExport::Label5, &WinExport::Popup3, "Username:", "Export Username", 162},
    {&WinExport::Label6, &WinExport::Popup4, "Acc Number:", "Export Acc. Number", 195},
    {&WinExport::Label7, &WinExport::Popup5, "Password:", "Export Password", 228},
    {&WinExport::Label8, &WinExport::Popup6, "URL:", "Export URL", 261},
    {&WinExport::Label9, &WinExport::Popup7, "Comment:", "Export Comment", 294},
    {&WinExport::Label10, &WinExport::Popup8, "Note:", "Export Content", 327},
}};

constexpr int TextSize = 11;

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, QRect rect)
{
    QLabel* label = DesignLabel(parent, name, QString::fromLatin1(text), rect);
    label->setFont(DesignFont(label->font(), TextSize));
    // Must follow setFont: the fit may shrink the font, and setting the design font afterwards
    // would undo that.
    FitCaption(label);
    return label;
}

QComboBox* makePopup(QWidget* parent, const char* name, QRect rect)
{
    auto* popup = new Chooser(parent);
    popup->setObjectName(QLatin1String(name));
    popup->setGeometry(rect);
    popup->setFont(DesignFont(popup->font(), TextSize));
    return popup;
}

// Looked up at each use rather than kept, so no pointer can outlast the main window; the callers
// handle null.
WinMain* mainWindow() { return Windows::Live<WinMain>(); }

}  // namespace

WinExport::WinExport() : QWidget(nullptr, WindowKinds::NoMaximise)
{
    setObjectName(QStringLiteral("WinExport"));
    setWindowTitle(QStringLiteral("Export"));
    setFixedSize(310, 419);

    Label2 = makeLabel(this, "Label2", "Group to Export:", {20, 14, 89, 20});
    PopupGroup = makePopup(this, "PopupGroup", {117, 13, 173, 20});
    Label1 = makeLabel(this, "Label1", "Separator:", {20, 45, 89, 20});

    tfspa = new QLineEdit(InitialSeparator, this);
    tfspa->setObjectName(QStringLiteral("tfspa"));
    tfspa->setGeometry(117, 46, 173, 22);
    tfspa->setFont(DesignFont(tfspa->font(), TextSize));
    // QLineEdit stops at 32767 characters by default, which would cut a longer separator.
    tfspa->setMaxLength(std::numeric_limits<int>::max());
    tfspa->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (const FieldRow& row : FieldRows) {
        const QByteArray popupName =
            QByteArrayLiteral("Popup") + QByteArray::number(&row - FieldRows.data() + 1);
        // Label1 and Label2 belong to the separator and the group, so the field labels start at 3:
        // the first row makes Popup1 and Label3, the last Popup8 and Label10.
        const QByteArray labelName =
            QByteArrayLiteral("Label") + QByteArray::number(&row - FieldRows.data() + 3);
        this->*row.label =
            makeLabel(this, labelName.constData(), row.caption, {20, row.top, 89, 20});
        QComboBox* popup = makePopup(this, popupName.constData(), {117, row.top - 1, 173, 20});
        // The item order matters: runExport takes index 1 as "write this field", and index 0
        // leaves it out.
        popup->addItems({QStringLiteral("Empty"), QString::fromLatin1(row.exportItem)});
        popup->setCurrentIndex(0);
        this->*row.popup = popup;
    }

    PushOK = new QPushButton(QStringLiteral("OK"), this);
    PushOK->setObjectName(QStringLiteral("PushOK"));
    PushOK->setGeometry(117, 377, 80, 22);
    PushOK->setDefault(true);
    PushCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PushCancel->setObjectName(QStringLiteral("PushCancel"));
    PushCancel->setGeometry(210, 377, 80, 22);
    PushCancel->setAutoDefault(false);

    const QList<QWidget*> focusOrder{PushCancel, Popup1, tfspa,  PopupGroup, Popup2, Popup3,
                                     Popup4,     Popup5, Popup6, Popup7,     PushOK, Popup8};
    // Each call places the second widget right after the first, so the chain has to be linked from
    // front to back.
    for (qsizetype i = 1; i < focusOrder.size(); ++i) setTabOrder(focusOrder[i - 1], focusOrder[i]);

    connect(PushOK, &QPushButton::clicked, this, &WinExport::PushOK_Action);
    connect(PushCancel, &QPushButton::clicked, this, &WinExport::PushCancel_Action);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so copying the
    // list's selection into the pop-up does not come back as a choice.
    connect(PopupGroup, &QComboBox::activated, this, &WinExport::PopupGroup_Change);
}

std::array<QComboBox*, WinExport::FieldCount> WinExport::FieldPopups() const
{
    return {Popup1, Popup2, Popup3, Popup4, Popup5, Popup6, Popup7, Popup8};
}

// Meant to run once per window: it connects without looking for earlier connections, so a second
// run would handle each list change twice. With this window as the receiver, Qt drops the
// connections when it is destroyed.
void WinExport::PopupGroup_Open()
{
    WinMain* main = mainWindow();
    if (main == nullptr || main->lbGroup->ListCount() == 0) {
        close();
        return;
    }
    fillGroups();
    ListBox* groups = main->lbGroup;
    connect(groups, &ListBox::Change, this, &WinExport::followMainSelection);
    // A refill of the list refills the pop-up.
    connect(&groups->Model(), &QAbstractItemModel::modelReset, this, &WinExport::fillGroups);
    // Single rows added or removed need a refill too, because PopupGroup_Change takes a pop-up
    // index as a row of the list and the two must stay aligned.
    connect(&groups->Model(), &QAbstractItemModel::rowsInserted, this, &WinExport::fillGroups);
    connect(&groups->Model(), &QAbstractItemModel::rowsRemoved, this, &WinExport::fillGroups);
}

// The group list's rows, in order, with its selected row chosen (none: no item chosen).
void WinExport::fillGroups()
{
    WinMain* main = mainWindow();
    if (main == nullptr) return;
    const QSignalBlocker quiet(PopupGroup);
    ChooserRows::Fill(*PopupGroup, *main->lbGroup);
    PopupGroup->setCurrentIndex(main->lbGroup->ListIndex());
}

// Also serves to undo a choice in the pop-up when PopupGroup_Change cannot carry it out.
void WinExport::followMainSelection()
{
    WinMain* main = mainWindow();
    if (main == nullptr) return;
    const QSignalBlocker quiet(PopupGroup);
    PopupGroup->setCurrentIndex(main->lbGroup->ListIndex());
}

void WinExport::PopupGroup_Change(int index)
{
    WinMain* main = mainWindow();
    if (main == nullptr || index < 0 || index >= main->lbGroup->ListCount()) return;
    // Choosing the group lists its entries in the main window: what was typed there is saved
    // first. The group is held by its row, which a save may move.
    const qint64 group = main->lbGroup->Key(index);
    // When the pending edits are not saved, the list keeps its selection and the pop-up is put
    // back on that row.
    if (!main->SavePending()) {
        followMainSelection();
        return;
    }
    // The row is looked up again by key: a group chosen at row 2 that the save moved to row 4 is
    // selected at row 4.
    main->lbGroup->SetListIndex(main->lbGroup->RowOfKey(group));
}

void WinExport::PushOK_Action()
{
    const QString separator = tfspa->text();
    if (!ExportWriter::SeparatorUsable(separator)) {
        // The window stays open with the choices made so far.
        platform::dialogs().MsgBox(
            QStringLiteral("The separator cannot contain a double quote or a line break."));
        return;
    }
    const QString path =
        platform::dialogs().SaveFileDialog(QString(), QString(), QString(), QString());
    // An empty path means no file was chosen and nothing is exported. The window closes either
    // way, and after a failed export too; only an unusable separator keeps it open.
    if (!path.isEmpty()) runExport(separator, path);
    close();
}

void WinExport::runExport(const QString& separator, const QString& path)
{
    ExportWriter::Fields fields{};
    const auto popups = FieldPopups();
    // With Popup1 and Popup5 on their second item, fields 0 and 4 are set, and each line holds the
    // name, the separator and the password.
    for (size_t k = 0; k < popups.size(); ++k) fields[k] = popups[k]->currentIndex() == 1;

    // The group the main window shows at this moment; none selected means every entry.
    const WinMain* main = mainWindow();
    // Kept in a local because the GroupGone message below still needs the group's name after the
    // write.
    const auto listed = main != nullptr ? main->SelectedGroup() : std::nullopt;
    App& app = App::Instance();
    const ExportWriter::Result result =
        ExportWriter(fields, separator).Write(*app.DataDB, listed, path, app.ExportGuard());
    // There is no default case, so a compiler that checks enum switches can point out an outcome
    // added without a message here.
    switch (result.outcome) {
    case ExportWriter::Outcome::Written:
        break;
    case ExportWriter::Outcome::ProgramFile:
        platform::dialogs().MsgBox(
            QStringLiteral("The export cannot replace the program's own data file or go into its "
                           "data folder."));
        break;
    case ExportWriter::Outcome::Unresolvable:
        platform::dialogs().MsgBox(
            QStringLiteral("The export cannot be written there: its path leads through more than "
                           "40 symbolic links, a loop of them, or a folder that cannot be read (") +
            result.error + QStringLiteral(")."));
        break;
    case ExportWriter::Outcome::NotCreated:
        platform::dialogs().MsgBox(QStringLiteral("The text file could not be created."));
        break;
    case ExportWriter::Outcome::NotWritten:
        platform::dialogs().MsgBox(
            QStringLiteral("The text file could not be written: ") + result.error +
            QStringLiteral("\n\nA file of that name that was there before is unchanged."));
        break;
    case ExportWriter::Outcome::ReadFailed:
        // The reason for a failed select lies in the store's own error, not in result.error, so
        // App reports it.
        app.DisplayDatabaseError(false);
        break;
    case ExportWriter::Outcome::GroupGone:
        platform::dialogs().MsgBox(QStringLiteral("The group '") +
                                   ShownText::Elided(listed ? listed->name.Text() : QString()) +
                                   QStringLiteral("' no longer exists."));
        break;
    }
}

void WinExport::PushCancel_Action() { close(); }

void WinExport::keyPressEvent(QKeyEvent* event)
{
    // OK is the default button: Return presses it wherever the focus is. Escape does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PushOK->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
