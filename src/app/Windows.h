#pragma once

#include <QByteArray>
#include <QWidget>

// One instance per window class, made on first use. A window is discarded when it closes,
// so the next request builds a fresh one from its layout; a hidden window stays registered.
namespace Windows {

// The open window of that class name, or nullptr. Never creates one.
QWidget* LiveByName(const QByteArray& className);

void Register(const QByteArray& className, QWidget* window);

// Deletes every registered window (quit, tests).
void DiscardAll();

template <class W>
W* Live()
{
    return static_cast<W*>(LiveByName(QByteArray(W::staticMetaObject.className())));
}

// The open window, or a new one after its Event_Open has run. A window may close itself in
// its Event_Open; the result is then nullptr.
template <class W>
W* Get()
{
    if (W* open = Live<W>()) return open;
    auto* window = new W;
    Register(QByteArray(W::staticMetaObject.className()), window);
    if constexpr (requires { window->Event_Open(); }) window->Event_Open();
    return Live<W>();
}

// Get, then show and bring to the front.
template <class W>
W* Show()
{
    W* window = Get<W>();
    if (window != nullptr) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

}  // namespace Windows
