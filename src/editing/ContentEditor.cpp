// The content editor: its two forms, loading and clearing the selected entry, the caption,
// the password mask, New and Edit, and the hover hints of its frame and toolbar toggles.
#include "editing/ContentEditor.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>
#include <QSignalBlocker>
#include <algorithm>

#include "app/App.h"
#include "app/Windows.h"
#include "core/EntryQueries.h"
#include "core/SecretText.h"
#include "core/ShownText.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "mainwindow/WinMain.h"
#include "platform/ChooserRows.h"
#include "platform/DesignText.h"
#include "platform/ForgetTexts.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

// Shows only the part of the control that lies inside its pane, as a control embedded in
// that pane would: a narrow window must not show the editor's right-locked buttons over
// the lists.
void clipTo(QWidget* control, const QRect& pane)
{
    const QRect own = control->geometry();
    if (pane.contains(own)) {
        control->clearMask();
        return;
    }
    const QRect inside = (own & pane).translated(-own.topLeft());
    // An empty region would lift the mask: a control wholly outside keeps one off itself.
    control->setMask(inside.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(inside));
}

// A rectangle whose size follows the window: width W - right, height H - bottom, never
// below zero.
QRect stretched(int left, int top, int right, int bottom, QSize window)
{
    return {left, top, std::max(0, window.width() - right), std::max(0, window.height() - bottom)};
}

void setColor(QWidget* control, int rgb)
{
    QPalette colors = control->palette();
    colors.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(rgb)));
    control->setPalette(colors);
}

}  // namespace

ContentEditor::ContentEditor(WinMain& window)
    : QObject(&window),
      w(window),
      m_form({window.TFName, window.PopNew, window.TFun, window.tfAcc, window.tfPW, window.tfURL,
              window.tfComment, window.tfTemp})
{
    connectControls();
    connectFieldMenus();
    connectButtons();
    ShowPW();  // the password field is made masked, as the toggle starts up
}

std::vector<QWidget*> ContentEditor::FieldRows() const
{
    return {w.LabelName, w.TFName,       w.LabelGroup, w.PopNew,    w.LabelUN,   w.TFun,
            w.bbUN,      w.bbUNgen,      w.LabelAcc,   w.tfAcc,     w.bbACC,     w.LabelPW,
            w.tfPW,      w.bbPW,         w.bbPWgen,    w.LabelURL,  w.tfURL,     w.bbURL,
            w.bbURLshow, w.LabelComment, w.tfComment,  w.bbComment, w.LabelNote, w.bbNote};
}

std::vector<QWidget*> ContentEditor::TextFields() const
{
    return {w.TFName, w.TFun, w.tfAcc, w.tfPW, w.tfURL, w.tfComment, w.tfTemp};
}

void ContentEditor::connectControls()
{
    connect(w.bbDetail, &QToolButton::clicked, this, &ContentEditor::detailToggled);
    connect(w.bbShow, &QToolButton::clicked, this, &ContentEditor::ShowPW);
    connect(w.bbEditList, &QToolButton::clicked, this, &ContentEditor::Save);
    connect(w.tfPW, &QLineEdit::textChanged, this, &ContentEditor::ShowPW);

    App& app = App::Instance();
    w.OnEvent(w.RecFull, QEvent::Enter,
              [this] { w.LabelLeft->setText(QStringLiteral("Content Editor")); });
    w.OnEvent(w.bbShow, QEvent::Enter, [this] {
        w.LabelLeft->setText(QStringLiteral("Show/Hide The Password Characters"));
    });
    w.OnEvent(w.bbDetail, QEvent::Enter, [this, &app] {
        w.LabelLeft->setText(QStringLiteral("Show and Edit detail of selected ") + app.ItemName);
    });
    w.OnEvent(w.bbEditList, QEvent::Enter, [this, &app] {
        w.LabelLeft->setText(QStringLiteral("Save edited ") + app.ItemName +
                             QStringLiteral(" or Save As new one"));
        w.bbEditList->SetPicture(Pictures::floppy_disk_161());
    });
    w.OnEvent(w.bbEditList, QEvent::Leave,
              [this] { w.bbEditList->SetPicture(Pictures::floppy_diskBW_161()); });
    w.OnEvent(w.tfTemp, QEvent::Enter,
              [this] { w.LabelLeft->setText(QStringLiteral("Note Editor")); });

    // What the user changes, and only that, counts as an edit for auto-save.
    for (QLineEdit* field : {w.TFName, w.TFun, w.tfAcc, w.tfPW, w.tfURL, w.tfComment}) {
        connect(field, &QLineEdit::textEdited, this, &ContentEditor::markEdited);
    }
    connect(w.tfTemp, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading) markEdited();
    });
    connect(w.PopNew, &QComboBox::activated, this, &ContentEditor::markEdited);
    for (QWidget* field : TextFields()) field->installEventFilter(this);
    w.PopNew->installEventFilter(this);
    // Clicks and keys that change what the lists show pass the gate first: installed after
    // the window's own filters on these controls, the gate is asked before them (a filter added
    // later puts it in front again: GateFirst).
    for (QObject* control : entryReplacingControls()) control->installEventFilter(this);
}

void ContentEditor::detailToggled()
{
    // A new entry typed in the Detail Form is saved by that form's rules before the Note Form,
    // whose road would hand only the note to the new-entry window, takes over. A refusal keeps
    // the Detail Form and the typing.
    if (!w.bbDetail->isChecked() && !m_form.Loaded().Loaded() && Pending()) {
        m_edited = false;
        DocNewItem();
        if (m_lastSave != SaveEnd::Saved) {
            w.bbDetail->setChecked(true);
            return;
        }
    }
    DetailUpdate();
    LabelContentUpdate();
}

void ContentEditor::markEdited() { m_edited = true; }

// ---- The two forms ---------------------------------------------------------------------

void ContentEditor::DetailUpdate()
{
    const bool detail = w.bbDetail->isChecked();
    for (QWidget* control : FieldRows()) control->setVisible(detail);
    w.RecNote->setStyleSheet(QStringLiteral("background: #FFFFFF; border: 1px solid #%1;")
                                 .arg(detail ? QLatin1String("C0C0C0") : QLatin1String("BBBBBB")));
    PlaceNote();
    PopNewUpdate();
}

void ContentEditor::PlaceNote()
{
    const QSize size = w.Content()->size();
    if (w.bbDetail->isChecked()) {
        w.RecNote->setGeometry(stretched(424, 366, 517, 399, size));
        w.tfTemp->setGeometry(stretched(429, 367, 523, 401, size));
    } else {
        w.RecNote->setGeometry(stretched(307, 112, 307, 133, size));
        w.tfTemp->setGeometry(stretched(319, 113, 319, 135, size));
    }
    const QRect pane = w.RecFull->geometry();
    for (QWidget* control : FieldRows()) clipTo(control, pane);
    clipTo(w.RecNote, pane);
    clipTo(w.tfTemp, pane & w.RecNote->geometry());
}

void ContentEditor::PopNewUpdate()
{
    // A loaded entry keeps its group: the stored one, or the one the user chose since. Only
    // the user changes an entry's group; the group list's choice is for a new entry.
    const bool loaded = m_form.Loaded().Loaded();
    const ChooserRows::Choice kept = ChooserRows::Current(*w.PopNew);
    const bool groupLeft = !m_form.Changed(StoredEntry::Group);
    ChooserRows::Fill(*w.PopNew, *w.lbGroup);
    if (loaded) {
        // The row shown or picked stays chosen, by its row and value: one that shows alike is
        // another group. A group the list does not show (no such group row, or a store written
        // elsewhere) is offered as it is stored, so a save keeps it or says it is gone. Left
        // alone, it still counts as shown: the refill is no change of the person's.
        ChooserRows::Restore(*w.PopNew, kept);
        if (groupLeft) m_form.TakeShown(StoredEntry::Group);
    } else {
        w.PopNew->setCurrentIndex(w.lbGroup->ListIndex());
    }
}

// ---- Loading and clearing --------------------------------------------------------------

void ContentEditor::GiveUp()
{
    m_loading = true;
    m_form.Load(StoredEntry(m_form.Loaded()));
    m_loading = false;
    m_edited = false;
}

bool ContentEditor::load(StoredEntry entry)
{
    // The one place the fields are replaced: typing goes to the store first, whichever door
    // led here. (A save's own reload shows what that save stored.)
    if (!m_saving && !SavePending()) return false;
    Q_ASSERT(m_saving || !Pending());
    m_loading = true;
    // The chooser offers the list's groups before the entry's own is shown in it.
    if (entry.Loaded()) ChooserRows::Fill(*w.PopNew, *w.lbGroup);
    // Emptied with their undo history, the fields keep no copy of the entry shown before.
    m_form.Load(std::move(entry));
    m_loading = false;
    m_edited = false;
    // No entry shown (deleted, deselected, a new one begun): the title names none.
    if (!m_form.Loaded().Loaded()) w.TitleByGroup();
    return true;
}

void ContentEditor::CallNote()
{
    App& app = App::Instance();
    const int fallback = std::max(w.lbGroup->ListIndex(), 0);
    int row = w.lbList->ListIndex();
    if (!m_saving && Pending()) {
        // The entry being edited, selected again (a refill), stays as typed.
        if (row >= 0 && w.lbList->Key(row) == ShownRowid()) return;
        const qint64 chosen = row >= 0 ? w.lbList->Key(row) : -1;
        if (!SavePending()) return keepSelection();
        // The save showed the entry it saved: the list goes on to the one that was chosen,
        // found again by its rowid, and that selection loads it.
        row = chosen >= 0 ? w.lbList->RowOfKey(chosen) : -1;
        if (w.lbList->ListIndex() != row) {
            w.lbList->SetListIndex(row);
            return;
        }
    }
    std::optional<StoredEntry> entry;
    if (row >= 0) {
        // The row the list shows, by its rowid: of two entries with one name, this one.
        entry = StoredEntry::Read(*app.DataDB, w.lbList->Key(row));
        if (!entry) app.DisplayDatabaseError(false);
    }
    if (!entry || !entry->Loaded()) {
        // Nothing to show: the row is gone, or its read failed.
        if (!load({})) return keepSelection();
        PopNewUpdate();
        w.PopNew->setCurrentIndex(w.PopNew->count() > fallback ? fallback : -1);
        return;
    }
    QString group = entry->Text(StoredEntry::Group);
    if (!load(std::move(*entry))) {
        SecretText::Wipe(group);
        return keepSelection();
    }
    // The pieces of the title name the group and the entry: each is overwritten once the title
    // is set (the title itself is overwritten when the next one replaces it).
    QString name = w.lbList->Cell(row, 0);
    QString shownGroup = ShownText::Elided(group);
    QString shownName = ShownText::Elided(name);
    // Built in one buffer: a chain of + would leave a freed copy at every step.
    QString title;
    title.reserve(shownGroup.size() + shownName.size() + 3);
    title.append(shownGroup).append(QStringLiteral(" [")).append(shownName).append(u']');
    w.ShowTitleOf(title);
    for (QString* piece : {&title, &shownName, &shownGroup, &name, &group}) {
        SecretText::Wipe(*piece);
    }
}

void ContentEditor::keepSelection()
{
    // The list goes back to the entry the fields hold, without loading anything.
    const QSignalBlocker quiet(w.lbList->selectionModel());
    w.lbList->SetListIndex(ShownRowid() >= 0 ? w.lbList->RowOfKey(ShownRowid()) : -1);
}

void ContentEditor::CallNoteClear()
{
    if (!m_saving && Pending()) {
        if (!SavePending()) return keepSelection();
        // The save showed the entry it saved: the list lets it go again, which clears.
        if (w.lbList->ListIndex() >= 0) {
            w.lbList->SetListIndex(-1);
            return;
        }
    }
    if (!load({})) return keepSelection();
    w.PopNew->clear();
}

void ContentEditor::Forget()
{
    for (QWidget* field : TextFields()) ForgetTexts::Field(field);
    // The form's copy of the group shown shares the chooser's row, which the chooser keeps to
    // overwrite last: the form lets go first.
    m_form.Forget();
    ForgetTexts::Chooser(*w.PopNew);
    m_edited = false;
    m_holdClick = false;
}

void ContentEditor::LabelContentUpdate()
{
    const int row = w.lbList->ListIndex();
    const bool detail = w.bbDetail->isChecked();
    QString text;
    if (row < 0) {
        text = detail ? QStringLiteral("Create New Doc [Detail Form]")
                      : QStringLiteral("Create New Doc [Note Form]");
    } else {
        text = (detail ? QStringLiteral("Detail Editor [") : QStringLiteral("Note Editor [")) +
               w.lbList->Cell(row, 0) + QStringLiteral("]");
    }
    ForgetTexts::SetText(*w.LabelContent, m_label, text);
    QFont font = w.LabelContent->font();
    font.setBold(row < 0);
    w.LabelContent->setFont(font);
    setColor(w.LabelContent, row < 0 ? 0x0080FF : 0x2D2D2D);
}

void ContentEditor::ShowPW()
{
    w.tfPW->setEchoMode(w.bbShow->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// ---- New and Edit ----------------------------------------------------------------------

void ContentEditor::DocNewButton()
{
    if (!SavePending()) return;
    w.lbList->SetListIndex(-1);
    if (w.bbMini->isChecked()) {
        Windows::Show<WinNewList>();
        return;
    }
    DetailUpdate();
    LabelContentUpdate();
    load({});
}

void ContentEditor::DocEditButton()
{
    if (w.bbMini->isChecked()) Windows::Show<WinEditList>();
}
