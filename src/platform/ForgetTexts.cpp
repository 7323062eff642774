#include "platform/ForgetTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <utility>

#include "core/SecretText.h"
#include "platform/Chooser.h"
#include "platform/NoteArea.h"

namespace ForgetTexts {
namespace {

void forget(QLineEdit& field)
{
    // These share the field's own buffers (the text, and the shown text its layout holds): once
    // the field lets go of them, they are the last copies and can be overwritten. Setting a
    // text drops the undo history.
    QString text = field.text();
    QString shown = field.displayText();
    {
        const QSignalBlocker quiet(field);
        field.setText(QString());
    }
    SecretText::Wipe(text);
    SecretText::Wipe(shown);
}

// Clearing a text area drops its undo and redo history, which holds removed text. The text
// buffer of its document is the toolkit's own, out of reach.
template <class TextArea>
void forget(TextArea& area)
{
    const QSignalBlocker quiet(area);
    area.clear();
}

}  // namespace

void Field(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        forget(*line);
    } else if (auto* note = qobject_cast<NoteArea*>(field)) {
        note->Forget();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        forget(*plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        forget(*rich);
    }
}

void Chooser(QComboBox& chooser)
{
    if (QLineEdit* typed = chooser.lineEdit()) forget(*typed);
    // Its search needs its rows: it goes first.
    auto* own = qobject_cast<::Chooser*>(&chooser);
    if (own != nullptr) own->ForgetSearch();
    const QSignalBlocker quiet(chooser);
    chooser.clear();
    if (own != nullptr) own->ForgetRows();
}

void Window(QWidget& window)
{
    for (QLineEdit* line : window.findChildren<QLineEdit*>()) forget(*line);
    for (QPlainTextEdit* plain : window.findChildren<QPlainTextEdit*>()) Field(plain);
    for (QTextEdit* rich : window.findChildren<QTextEdit*>()) forget(*rich);
    for (QComboBox* chooser : window.findChildren<QComboBox*>()) Chooser(*chooser);
}

void SetTitle(QWidget& window, QString& kept, const QString& title)
{
    QString replaced = std::exchange(kept, title);
    window.setWindowTitle(kept);
    SecretText::Wipe(replaced);
}

void SetText(QLabel& label, QString& kept, const QString& text)
{
    QString replaced = std::exchange(kept, text);
    label.setText(kept);
    SecretText::Wipe(replaced);
}

}  // namespace ForgetTexts
