#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "AppFixture.h"
#include "app/Windows.h"
#include "security/RecordUpkeep.h"
#include "security/WinAppPassword.h"

// Steps of a login through the real window. An OK is answered after the key derivation has run
// on its own thread, so each step waits for the window's answer (the wait is only a watchdog).
namespace LoginSteps {

constexpr int WatchdogMs = 10000;

// Runs press and waits until the login window has answered the OK it made.
inline void answered(WinAppPassword* login, const std::function<void()>& press)
{
    QSignalSpy spy(login, &WinAppPassword::Answered);
    press();
    EXPECT_TRUE(login->Busy());
    EXPECT_TRUE(spy.wait(WatchdogMs)) << "the login did not answer";
}

// Waits until the check of the record that follows a login to a sealed store has been applied.
inline void recordChecked(App& app)
{
    RecordUpkeep& upkeep = app.PwWinUpkeep();
    if (!upkeep.Busy()) return;
    QSignalSpy spy(&upkeep, &RecordUpkeep::Settled);
    EXPECT_TRUE(spy.wait(WatchdogMs)) << "the record check did not end";
}

inline void typeAndConfirm(WinAppPassword* login, const QString& text)
{
    login->tfPW->clear();
    QTest::keyClicks(login->tfPW, text);
    answered(login, [login] { QTest::keyClick(login->tfPW, Qt::Key_Return); });
}

}  // namespace LoginSteps

// An application started over stores whose record holds pwWin.
class LoginFixture : public AppFixture {
protected:
    // The login window it shows, or nullptr when it shows none.
    WinAppPassword* startLocked(const QString& pwWin)
    {
        prepareStores(pwWin);
        EXPECT_TRUE(makeApp().Event_Open());
        return Windows::Live<WinAppPassword>();
    }
};
