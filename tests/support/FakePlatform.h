#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Platform.h"
#include "platform/QtClipboard.h"

// Answers dialogs from a script and records what the program showed, copied and opened.
// Installed for the lifetime of the object.
class FakePlatform final : public platform::Dialogs,
                           public platform::Clipboard,
                           public platform::Browser,
                           public platform::Tooltip {
public:
    FakePlatform() : m_scope(this, this, this, this) {}

    struct Confirmation {
        QString message, explanation, title, action, cancel;
    };
    struct Question {
        QString text;
        QStringList captions;
        int defaultButton;
    };

    // What was shown, in order.
    QStringList messages;
    std::vector<Confirmation> confirmations;
    std::vector<Question> questions;
    QStringList copied;
    // The copies that were marked secret (also listed in copied).
    QStringList secretCopies;
    std::vector<QUrl> opened;
    std::vector<std::pair<QString, QPoint>> tooltips;

    // Scripted answers, taken from the front; an empty script answers "Cancel".
    std::deque<bool> confirmAnswers;
    // The captions to press in questions; an empty script presses the last button.
    std::deque<QString> questionAnswers;
    std::deque<QString> fileAnswers;
    // Runs inside each message box, while it is "open" (for example to check window state).
    std::function<void(const QString&)> onMessage;

    void MsgBox(const QString& text) override
    {
        messages << text;
        if (onMessage) onMessage(text);
    }
    bool ConfirmDelete(const QString& message, const QString& explanation, const QString& title,
                       const QString& action, const QString& cancel) override
    {
        confirmations.push_back({message, explanation, title, action, cancel});
        return takeFront(confirmAnswers, false);
    }
    int Choose(const QString& text, const QStringList& captions, int defaultButton) override
    {
        questions.push_back({text, captions, defaultButton});
        const QString caption = takeFront(questionAnswers, captions.value(captions.size() - 1));
        const int index = static_cast<int>(captions.indexOf(caption));
        return index >= 0 ? index : static_cast<int>(captions.size()) - 1;
    }
    QString SaveFileDialog(const QString&, const QString&, const QString&, const QString&) override
    {
        return takeFront(fileAnswers, QString());
    }
    QString OpenFileDialog(const QString&, const QString&) override
    {
        return takeFront(fileAnswers, QString());
    }

    // Copies go to the toolkit's clipboard through the program's own clipboard service, so
    // that what the toolkit's fields copy there (Ctrl+C) is on the same clipboard; the fake
    // stands in for the desktop, which tells who holds it.
    void SetText(const QString& text) override
    {
        copied << text;
        m_clipboard.SetText(text);
    }
    void SetSecretText(const QString& text) override
    {
        copied << text;
        secretCopies << text;
        m_clipboard.SetSecretText(text);
    }
    void ClearIfOurs() override { m_clipboard.ClearIfOurs(); }
    // Another program puts text on the clipboard: the program no longer holds it, until it
    // copies again.
    void OtherProgramCopies(const QString& text)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        m_theirs = clipboard->mimeData();
    }
    // Whether the program holds the clipboard: whatever is there and not another program's.
    bool ProgramHoldsClipboard() const
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data != nullptr && data != m_theirs.data();
    }
    bool TextAvailable() const override { return m_clipboard.TextAvailable(); }
    QString Text() const override { return m_clipboard.Text(); }

    bool Open(const QUrl& address) override
    {
        opened.push_back(address);
        return true;
    }

    void Show(const QString& text, const QPoint& position) override
    {
        tooltips.emplace_back(text, position);
    }

private:
    template <class T>
    static T takeFront(std::deque<T>& script, T fallback)
    {
        if (script.empty()) return fallback;
        T answer = script.front();
        script.pop_front();
        return answer;
    }

    // The data another program put on the clipboard last.
    QPointer<const QMimeData> m_theirs;
    platform::QtClipboard m_clipboard{
        [this](QClipboard::Mode mode) { return mode == QClipboard::Clipboard && ProgramHoldsClipboard(); }};
    platform::ScopedServices m_scope;
};
