#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Runs a function whenever an object receives an event of one type, before the object's own
// handling, which goes on unless the function returns true.
class EventHook final : public QObject {
public:
    static void On(QObject* target, QEvent::Type type, std::function<bool()> run)
    {
        target->installEventFilter(new EventHook(target, type, std::move(run)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return watched == parent() && event->type() == m_type && m_run();
    }

private:
    EventHook(QObject* target, QEvent::Type type, std::function<bool()> run)
        : QObject(target), m_type(type), m_run(std::move(run))
    {
    }

    QEvent::Type m_type;
    std::function<bool()> m_run;
};
