#include "app/Windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace Windows {
namespace {

QHash<QByteArray, QPointer<QWidget>>& registry()
{
    static QHash<QByteArray, QPointer<QWidget>> windows;
    return windows;
}

// Watches registered windows: one whose close is accepted leaves the registry at once and is
// deleted, so that no caller meets a closing window.
class CloseWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return false;
        auto* window = static_cast<QWidget*>(watched);
        // Let the window decide first; the event keeps its answer for the toolkit.
        window->removeEventFilter(this);
        QCoreApplication::sendEvent(window, event);
        if (!event->isAccepted()) {
            window->installEventFilter(this);
            return true;
        }
        for (auto it = registry().begin(); it != registry().end();) {
            it = it.value() == window ? registry().erase(it) : std::next(it);
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        return true;
    }
};

CloseWatcher& watcher()
{
    static CloseWatcher instance;
    return instance;
}

}  // namespace

QWidget* LiveByName(const QByteArray& className)
{
    const auto it = registry().constFind(className);
    return it == registry().constEnd() ? nullptr : it.value().data();
}

void Register(const QByteArray& className, QWidget* window)
{
    registry().insert(className, window);
    window->installEventFilter(&watcher());
}

void DiscardAll()
{
    const auto windows = registry().values();
    registry().clear();
    for (const auto& window : windows) delete window.data();
}

}  // namespace Windows
