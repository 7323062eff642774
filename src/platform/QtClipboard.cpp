#include "platform/QtClipboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <utility>

namespace platform {

QtClipboard::QtClipboard(Holds holds) : m_holds(std::move(holds)) {}

void QtClipboard::ClearIfOurs()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection()) continue;
        if (ours(mode)) clipboard->clear(mode);
    }
    m_ours.clear();
}

bool QtClipboard::ours(QClipboard::Mode mode) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_holds ? m_holds(mode)
                : mode == QClipboard::Selection ? clipboard->ownsSelection()
                                                : clipboard->ownsClipboard()) {
        return true;
    }
    // A desktop that cannot tell who holds it still shows our own copy command's data.
    return mode == QClipboard::Clipboard && !m_ours.isNull() &&
           clipboard->mimeData(mode) == m_ours.data();
}

bool QtClipboard::TextAvailable() const { return !Text().isEmpty(); }

QString QtClipboard::Text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::put(const QString& text, bool secret)
{
    auto* data = new QMimeData;
    data->setText(text);
    // The hint that clipboard managers (Klipper, CopyQ and others) honour: not kept in their
    // history, not saved when the program quits.
    if (secret) data->setData(PasswordManagerHint, QByteArrayLiteral("secret"));
    m_ours = data;
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace platform
