/*
 * Gives callers their dialogs, clipboard, browser and tooltip through four accessors, each
 * returning the installed object or else a Qt one made on first need. ScopedServices installs
 * replacements and puts the former set back when it ends, so nested scopes must end in reverse
 * order. Installed objects are not owned here and must outlive their scope.
 */
#include "platform/Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <vector>
#include <QToolTip>

#include "core/ShownText.h"
#include "platform/QtClipboard.h"

namespace platform {
namespace {

// A last bound on what a message box lays out, whatever text reaches it: the texts built
// around values cut each value already (see ShownText).
constexpr int MaxMessageChars = 8000;

class QtDialogs final : public Dialogs {
public:
    void MsgBox(const QString& text) override
    {
        QMessageBox box(QApplication::activeWindow());
        // Left to itself the box guesses the format, and a value that looks like markup would be
        // rendered instead of shown as typed.
        box.setTextFormat(Qt::PlainText);
        box.setText(ShownText::Elided(text, MaxMessageChars));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    // True only when the action button itself was pressed. Cancel is both the default and the
    // escape button, so Enter on the untouched box, Esc and closing the window all keep the entry.
    bool ConfirmDelete(const QString& message, const QString& explanation, const QString& title,
                       const QString& actionCaption, const QString& cancelCaption) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setIcon(QMessageBox::Warning);
        box.setTextFormat(Qt::PlainText);
        box.setText(ShownText::Elided(message, MaxMessageChars));
        box.setInformativeText(ShownText::Elided(explanation, MaxMessageChars));
        QPushButton* action = box.addButton(actionCaption, QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == action;
    }

    // Returns the position of the pressed caption. The last caption doubles as the escape choice:
    // with three captions, closing the box returns 2. Callers should therefore put the harmless
    // answer last.
    int Choose(const QString& text, const QStringList& captions, int defaultButton) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::Question);
        box.setTextFormat(Qt::PlainText);
        box.setText(ShownText::Elided(text, MaxMessageChars));
        std::vector<QPushButton*> buttons;
        for (const QString& caption : captions) {
            buttons.push_back(box.addButton(caption, QMessageBox::ActionRole));
        }
        // Has to precede the clamp, whose upper bound would be -1 without buttons. With three
        // buttons, a defaultButton of 7 becomes 2 and -1 becomes 0.
        if (buttons.empty()) return -1;
        box.setDefaultButton(buttons.at(static_cast<std::size_t>(
            std::clamp(defaultButton, 0, static_cast<int>(buttons.size()) - 1))));
        box.setEscapeButton(buttons.back());
        box.exec();
        const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return pressed == buttons.end() ? static_cast<int>(buttons.size()) - 1
                                        : static_cast<int>(pressed - buttons.begin());
    }

    QString SaveFileDialog(const QString& title, const QString& startFolder,
                           const QString& suggestedName, const QString& filter) override
    {
        // Folder "/home" and name "a.txt" start the dialog at "/home/a.txt"; without a name it
        // just opens in the folder. A cancelled dialog returns an empty string.
        const QString start =
            suggestedName.isEmpty() ? startFolder : startFolder + QLatin1Char('/') + suggestedName;
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start, filter);
    }

    QString OpenFileDialog(const QString& title, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
    }
};

class QtBrowser final : public Browser {
public:
    bool Open(const QUrl& address) override { return QDesktopServices::openUrl(address); }
};

class QtTooltip final : public Tooltip {
public:
    void Show(const QString& text, const QPoint& globalPosition) override
    {
        // Converted to escaped rich text, so user text that looks like markup shows as typed.
        QToolTip::showText(globalPosition, Qt::convertFromPlainText(text));
        // Only after showText() is there a tip widget to move.
        placeAt(globalPosition);
    }

private:
    // The toolkit puts a tip below the pointer's own picture: the asked position plus the
    // pointer's height (16 pixels or more) and 2 to the right. The callers ask for a position
    // that already leaves room for the pointer, so the tip goes exactly there, unless the
    // toolkit moved it to keep it on the screen (above or left of the asked place).
    static void placeAt(const QPoint& wanted)
    {
        for (QWidget* tip : QApplication::topLevelWidgets()) {
            // QToolTip offers no access to its widget, so it is found by the class name Qt uses
            // internally. If that name did not match, the tip would simply stay where Qt put it.
            if (!tip->inherits("QTipLabel") || !tip->isVisible()) continue;
            const QPoint placed = tip->pos();
            // For a wanted (100, 200), a tip at (102, 216) has the usual offset and is moved back;
            // one at (60, 216) was shifted left to fit and stays.
            if (placed.x() < wanted.x() || placed.y() < wanted.y()) return;
            const QScreen* screen = QGuiApplication::screenAt(wanted);
            // The whole tip must fit on the screen at the wanted place, or Qt's position is kept.
            if (screen != nullptr && !screen->geometry().contains(QRect(wanted, tip->size()))) {
                return;
            }
            tip->move(wanted);
            return;
        }
    }
};

// A null pointer means nothing is installed and the Qt implementation serves.
struct Current {
    Dialogs* dialogs = nullptr;
    Clipboard* clipboard = nullptr;
    Browser* browser = nullptr;
    Tooltip* tooltip = nullptr;
};

Current& current()
{
    static Current services;
    return services;
}

// Each pair of types gets its own static fallback, built on the first call that finds nothing
// installed and kept until the program exits.
template <class Interface, class QtImplementation>
Interface& serviceOr(Interface* installed)
{
    if (installed != nullptr) return *installed;
    static QtImplementation fallback;
    return fallback;
}

}  // namespace

Dialogs& dialogs() { return serviceOr<Dialogs, QtDialogs>(current().dialogs); }
Clipboard& clipboard() { return serviceOr<Clipboard, QtClipboard>(current().clipboard); }
Browser& browser() { return serviceOr<Browser, QtBrowser>(current().browser); }
Tooltip& tooltip() { return serviceOr<Tooltip, QtTooltip>(current().tooltip); }

ScopedServices::ScopedServices(Dialogs* dialogs, Clipboard* clipboard, Browser* browser,
                               Tooltip* tooltip)
    : m_dialogs(current().dialogs),
      m_clipboard(current().clipboard),
      m_browser(current().browser),
      m_tooltip(current().tooltip)
{
    // Null leaves the service in force as it is, so a caller can replace the clipboard alone. The
    // former pointers were saved in the initialisers, before this overwrites them.
    if (dialogs != nullptr) current().dialogs = dialogs;
    if (clipboard != nullptr) current().clipboard = clipboard;
    if (browser != nullptr) current().browser = browser;
    if (tooltip != nullptr) current().tooltip = tooltip;
}

ScopedServices::~ScopedServices()
{
    // Restores all four, replaced or not. The values must follow the field order of Current.
    current() = Current{m_dialogs, m_clipboard, m_browser, m_tooltip};
}

}  // namespace platform
