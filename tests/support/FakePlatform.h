#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Platform.h"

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
    int Choose(const QString& text, const QStringList& captions) override
    {
        questions.push_back({text, captions});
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

    void SetText(const QString& text) override
    {
        copied << text;
        m_clipboard = text;
        m_ours = true;
    }
    void ClearIfOurs() override
    {
        if (m_ours) m_clipboard.clear();
        m_ours = false;
    }
    // Another program puts text on the clipboard.
    void OtherProgramCopies(const QString& text)
    {
        m_clipboard = text;
        m_ours = false;
    }
    void SetSecretText(const QString& text) override
    {
        SetText(text);
        secretCopies << text;
    }
    bool TextAvailable() const override { return !m_clipboard.isEmpty(); }
    QString Text() const override { return m_clipboard; }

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

    QString m_clipboard;
    bool m_ours = false;
    platform::ScopedServices m_scope;
};
