#pragma once

#include <QPlainTextEdit>
#include <QString>

// The note's text area. It gives back the value it was shown with plus what the person typed,
// character for character (see TypedText): its document would turn CR LF into LF and a
// no-break space into a space.
//
// A text with a long run between break opportunities is wrapped anywhere (see WrapChoice).
class NoteArea : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteArea(QWidget* parent = nullptr);
    ~NoteArea() override;

    // Shows a value as loaded: what Text() gives back is measured against it.
    void ShowText(const QString& value);
    // Puts a text in as the person's own (a paste from a menu).
    void PutText(const QString& text);
    // The value shown, with what the person changed since put in.
    QString Text() const;
    // Empties the area with its undo history and overwrites the value it was shown with.
    void Forget();

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Chooses the wrap for a text about to be shown or inserted: anywhere when it holds a long
    // run; at word boundaries again when it replaces the whole text and holds none.
    void fitWrapTo(const QString& text, bool replacesAll);

    QString m_value;  // as shown by ShowText
};
