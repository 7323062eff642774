#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

// The few desktop services the program uses, behind interfaces so that tests can answer
// dialogs and watch the clipboard and the browser without a real desktop.
namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with one text and OK. The text is shown as plain text.
    virtual void MsgBox(const QString& text) = 0;
    // A modal dialog with a message, an explanation, a title, an action button and a cancel
    // button; true only when the action button was pressed.
    virtual bool ConfirmDelete(const QString& message, const QString& explanation,
                               const QString& title, const QString& actionCaption,
                               const QString& cancelCaption) = 0;
    // A modal question with one text and a button per caption: the index of the button pressed.
    // Return presses the default button; closing the box (Escape) presses the last.
    virtual int Choose(const QString& text, const QStringList& captions, int defaultButton) = 0;
    // The chosen file's path, or an empty text when the user cancelled.
    virtual QString SaveFileDialog(const QString& title, const QString& startFolder,
                                   const QString& suggestedName, const QString& filter) = 0;
    virtual QString OpenFileDialog(const QString& title, const QString& filter) = 0;
};

// The clipboard format that marks a secret copy.
inline const QString PasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const QString& text) = 0;
    // A secret (a password): marked so that clipboard managers do not keep it.
    virtual void SetSecretText(const QString& text) = 0;
    // Empties the clipboard if it still holds what this program put there last; what another
    // program copied since stays. Called at lock and at quit.
    virtual void ClearIfOurs() = 0;
    virtual bool TextAvailable() const = 0;
    virtual QString Text() const = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual bool Open(const QUrl& address) = 0;
};

class Tooltip {
public:
    virtual ~Tooltip() = default;
    // Shows text at a global screen position; the toolkit hides it by itself.
    virtual void Show(const QString& text, const QPoint& globalPosition) = 0;
};

Dialogs& dialogs();
Clipboard& clipboard();
Browser& browser();
Tooltip& tooltip();

// Replaces the services for the lifetime of the object (tests); nullptr keeps the current one.
class ScopedServices {
public:
    ScopedServices(Dialogs* dialogs, Clipboard* clipboard, Browser* browser, Tooltip* tooltip);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Dialogs* m_dialogs;
    Clipboard* m_clipboard;
    Browser* m_browser;
    Tooltip* m_tooltip;
};

}  // namespace platform
