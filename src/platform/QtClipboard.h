#pragma once

#include <QClipboard>
#include <QPointer>
#include <functional>

#include "platform/Platform.h"

class QMimeData;

namespace platform {

// The desktop's clipboard through the toolkit. What the program put there is cleared at Lock and
// quit: its own copies, and those the toolkit makes for its fields (Ctrl+C, Ctrl+X, a field's
// menu, a selection on a desktop with a selection clipboard).
class QtClipboard final : public Clipboard {
public:
    // Whether this program holds the clipboard (or the selection) now: the desktop's answer by
    // default; tests stand in for the desktop.
    using Holds = std::function<bool(QClipboard::Mode)>;
    explicit QtClipboard(Holds holds = {});

    void SetText(const QString& text) override { put(text, false); }
    void SetSecretText(const QString& text) override { put(text, true); }
    void ClearIfOurs() override;
    bool TextAvailable() const override;
    QString Text() const override;

private:
    void put(const QString& text, bool secret);
    bool ours(QClipboard::Mode mode) const;

    Holds m_holds;
    // The data of the program's last copy command: the toolkit deletes it as soon as another
    // program takes the clipboard.
    QPointer<QMimeData> m_ours;
};

}  // namespace platform
