#include "platform/NoteArea.h"

#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include "core/SecretText.h"
#include "core/TypedText.h"
#include "core/WrapChoice.h"

NoteArea::NoteArea(QWidget* parent) : QPlainTextEdit(parent) {}

NoteArea::~NoteArea() { SecretText::Wipe(m_value); }

void NoteArea::ShowText(const QString& value)
{
    SecretText::Wipe(m_value);
    fitWrapTo(value, true);
    setPlainText(value);
    m_value = value;
}

void NoteArea::PutText(const QString& text)
{
    fitWrapTo(text, true);
    setPlainText(text);
}

QString NoteArea::Text() const
{
    // What the document made of the value is derived from it, not kept beside it.
    QString shown = TypedText::Shown(m_value);
    QString now = document()->toRawText();
    QString text = TypedText::Merge(m_value, shown, now);
    SecretText::Wipe(shown);
    SecretText::Wipe(now);
    return text;
}

void NoteArea::Forget()
{
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    SecretText::Wipe(m_value);
    fitWrapTo({}, true);
}

void NoteArea::insertFromMimeData(const QMimeData* source)
{
    const int start = textCursor().selectionStart();
    if (source != nullptr && source->hasText()) fitWrapTo(source->text(), false);
    QPlainTextEdit::insertFromMimeData(source);
    if (wordWrapMode() == QTextOption::WrapAnywhere) return;
    // Pasted text joins the line it lands in: runs too short alone (pasted one after the
    // other, say) can make a long one there, at the paste's first line or its last.
    for (const QTextBlock& line : {document()->findBlock(start), textCursor().block()}) {
        QString text = line.text();
        fitWrapTo(text, false);
        SecretText::Wipe(text);
    }
}

void NoteArea::fitWrapTo(const QString& text, bool replacesAll)
{
    const bool longRun = WrapChoice::For(text) == WrapChoice::Wrap::Anywhere;
    if (!longRun && !replacesAll) return;
    const auto wrap =
        longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wrap) setWordWrapMode(wrap);
}
