// The content editor's field menus, and the copy, open-URL and generator buttons beside its
// fields.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "editing/ContentEditor.h"
#include "mainwindow/WebAddresses.h"
#include "mainwindow/WinMain.h"
#include "platform/NoteArea.h"
#include "platform/Platform.h"

namespace {

// The captions also serve as identifiers: FieldMenuAction compares the chosen action's text with
// them. An item must be added under the same constant that is tested there, or choosing it does
// nothing.
const QString SaveItem = QStringLiteral("Save");
const QString CutAll = QStringLiteral("Cut All");
const QString Paste = QStringLiteral("Paste from Clipboard");
const QString Copy = QStringLiteral("Copy to Clipboard");
const QString OpenUrl = QStringLiteral("Open URL");
const QString ExportDoc = QStringLiteral("Export Doc");

}  // namespace

// A widget that is neither a line edit nor a note area gives an empty string.
QString ContentEditor::textOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
    if (const auto* note = qobject_cast<const NoteArea*>(field)) return note->Text();
    return {};
}

// QLineEdit::setText does not send textEdited as typing does, so the change is marked as an edit
// explicitly.
void ContentEditor::setTextOf(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(text);
    if (auto* note = qobject_cast<NoteArea*>(field)) note->PutText(text);
    markEdited();
}

// A password goes to the clipboard as a secret; every other text as plain text.
void ContentEditor::copyField(const QWidget* field)
{
    if (field == w.tfPW) {
        platform::clipboard().SetSecretText(textOf(field));
    } else {
        platform::clipboard().SetText(textOf(field));
    }
}

void ContentEditor::connectFieldMenus()
{
    for (QWidget* field : TextFields()) {
        // This policy replaces Qt's built-in edit menu with a signal, which the handler below
        // answers with the program's own menu.
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this, [this, field](QPoint at) {
            QMenu menu(field);
            ConstructFieldMenu(field, menu);
            // exec waits until the menu closes and returns null when it is dismissed without a
            // choice. The chosen action belongs to the local menu, so its text is read before the
            // handler ends.
            if (QAction* chosen = menu.exec(field->mapToGlobal(at))) {
                FieldMenuAction(field, chosen->text());
            }
        });
    }
}

void ContentEditor::ConstructFieldMenu(QWidget* field, QMenu& menu) const
{
    menu.addAction(SaveItem);
    menu.addAction(CutAll);
    menu.addSeparator();
    menu.addAction(Paste);
    menu.addAction(Copy);
    // The URL field and the note each get one item more, the note only while bbDetail is
    // unchecked. Every other field has just the four common items.
    if (field == w.tfURL) {
        menu.addSeparator();
        menu.addAction(OpenUrl);
    } else if (field == w.tfTemp && !w.bbDetail->isChecked()) {
        menu.addSeparator();
        menu.addAction(ExportDoc);
    }
}

// Works from the caption alone, so it can be called without a menu. The two items tied to a field
// test that field again, and a caption paired with the wrong field does nothing.
void ContentEditor::FieldMenuAction(QWidget* field, const QString& caption)
{
    if (caption == SaveItem) {
        Save();
    } else if (caption == CutAll) {
        // The copy must come first, since afterwards the field is empty. Going through copyField
        // also keeps a cut password a secret on the clipboard.
        copyField(field);
        setTextOf(field, QString());
    } else if (caption == Paste) {
        const platform::Clipboard& clipboard = platform::clipboard();
        // Pasting appends to the end, whatever the cursor or selection: "abc" with "12" on the
        // clipboard becomes "abc12". Without text on the clipboard the field is left alone and not
        // marked as edited.
        if (clipboard.TextAvailable()) setTextOf(field, textOf(field) + clipboard.Text());
    } else if (caption == Copy) {
        copyField(field);
    } else if (caption == OpenUrl && field == w.tfURL) {
        WebAddresses::OpenEntryUrl(w.tfURL->text());
    } else if (caption == ExportDoc && field == w.tfTemp) {
        w._FileExport_Action();
    }
}

void ContentEditor::connectButtons()
{
    struct CopyButton {
        BevelButton* button;
        QWidget* field;
        const char* hint;
    };
    const CopyButton buttons[] = {
        {w.bbUN, w.TFun, "Copy Username to Clipboard"},
        {w.bbACC, w.tfAcc, "Copy Acc Number to Clipboard"},
        {w.bbPW, w.tfPW, "Copy Password to Clipboard"},
        {w.bbURL, w.tfURL, "Copy URL to Clipboard"},
        {w.bbComment, w.tfComment, "Copy Comment to Clipboard"},
        {w.bbNote, w.tfTemp, "Copy Note to Clipboard"},
    };
    for (const CopyButton& b : buttons) {
        // The handlers outlive the local table, so they capture copies of the field pointer and
        // the hint, never a reference to b.
        QWidget* field = b.field;
        connect(b.button, &QToolButton::clicked, this, [this, field] { copyField(field); });
        const QString hint = QString::fromLatin1(b.hint);
        w.OnEvent(b.button, QEvent::Enter, [this, hint] { w.LabelLeft->setText(hint); });
    }
    connect(w.bbURLshow, &QToolButton::clicked, this,
            [this] { WebAddresses::OpenEntryUrl(w.tfURL->text()); });
    w.OnEvent(w.bbURLshow, QEvent::Enter,
              [this] { w.LabelLeft->setText(QStringLiteral("Open URL")); });

    connect(w.bbUNgen, &QToolButton::clicked, &w, &WinMain::bbUNgen_Action);
    connect(w.bbPWgen, &QToolButton::clicked, &w, &WinMain::bbPWgen_Action);
    w.OnHover(w.bbUNgen, &WinMain::bbUNgen_MouseEnter);
    w.OnHover(w.bbPWgen, &WinMain::bbPWgen_MouseEnter);
}

void ContentEditor::Generate(GeneratorButtons::Role role, QuickGenerator& generator)
{
    // Every role but Password fills the username field.
    GeneratorButtons::Press(role, generator,
                            role == GeneratorButtons::Role::Password ? w.tfPW : w.TFun);
    markEdited();
}
