/*
 * Gives a resizable window its object name, title, starting size and size limits, and does nothing
 * else.
 */
#include "info/WinWizard.h"

#include "platform/WindowKinds.h"

WinWizard::WinWizard() : QWidget(nullptr, WindowKinds::NoMaximise)
{
    setObjectName(QStringLiteral("WinWizard"));
    setWindowTitle(QStringLiteral("New Data with Wizard"));
    resize(600, 317);
    setMinimumSize(64, 64);
    setMaximumSize(WindowKinds::MaxSize, WindowKinds::MaxSize);
}
