#include "security/WinAppPassword.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <limits>

#include "app/App.h"
#include "platform/DesignText.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "platform/WorkerThreads.h"
#include "security/EntriesLock.h"

WinAppPassword::WinAppPassword()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("WinAppPassword"));
    setFixedSize(335, 104);

    // Made in this order, so later controls lie above earlier ones.
    Rectangle1 = new QFrame(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(111, 28, 204, 22);
    Rectangle1->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));

    PushCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PushCancel->setObjectName(QStringLiteral("PushCancel"));
    PushCancel->setGeometry(218, 68, 97, 22);
    PushCancel->setAutoDefault(false);

    Label1 = new QLabel(QStringLiteral("Please Enter Your Master Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(111, 9, 190, 18);
    Label1->setFont(DesignFont(Label1->font(), 11));
    FitCaption(Label1);
    Label1->setStyleSheet(QStringLiteral("color: black;"));

    PushPW = new QPushButton(QStringLiteral("OK"), this);
    PushPW->setObjectName(QStringLiteral("PushPW"));
    PushPW->setGeometry(111, 68, 95, 22);
    PushPW->setDefault(true);

    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(19, 14, 78, 73);
    Canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (const QPixmap* logo = Pictures::Logo64()) Canvas1->setPixmap(*logo);

    tfPW = new QLineEdit(this);
    tfPW->setObjectName(QStringLiteral("tfPW"));
    tfPW->setGeometry(111, 28, 204, 22);
    tfPW->setEchoMode(QLineEdit::Password);
    tfPW->setMaxLength(std::numeric_limits<int>::max());
    tfPW->setStyleSheet(QStringLiteral("background: white; color: black;"));

    setTabOrder(tfPW, PushCancel);
    setTabOrder(PushCancel, PushPW);
    tfPW->setFocus();

    connect(PushPW, &QPushButton::clicked, this, &WinAppPassword::PushPW_Action);
    connect(PushCancel, &QPushButton::clicked, this, &WinAppPassword::PushCancel_Action);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

WinAppPassword::~WinAppPassword()
{
    // A check still running ends first; its answer is dropped.
    WorkerThreads::WaitFor(*this);
    if (m_busy) QGuiApplication::restoreOverrideCursor();
}

void WinAppPassword::Event_Open()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    setWindowTitle(app.ProgramName);
    if (!app.EntriesNeedLogin()) {
        close();
        app.WinM();
    }
}

void WinAppPassword::PushPW_Action()
{
    if (m_busy) return;
    App& app = App::Instance();
    app.StoragesGetUpdate();
    app.PosisiLock = QStringLiteral("notyet");
    const auto attempt = app.NewUnlockAttempt(tfPW->text());
    m_busy = true;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // The attempt is shared with the thread; the answer comes back through the event loop. The
    // window owns the thread, so a window closed meanwhile waits for it and frees it.
    const bool started = WorkerThreads::Start(
        *this, [attempt] { attempt->Run(); }, [this, attempt] { finishUnlock(attempt); });
    if (started) return;
    // No thread, so no answer would ever come: the wait ends here, and the typed password stays
    // for another OK.
    QGuiApplication::restoreOverrideCursor();
    m_busy = false;
    platform::dialogs().MsgBox(QStringLiteral(
        "The password could not be checked: the program could not start the work for it. "
        "Please try again."));
    emit Answered(false);
}

void WinAppPassword::finishUnlock(const std::shared_ptr<EntriesLock::UnlockAttempt>& attempt)
{
    QGuiApplication::restoreOverrideCursor();
    App& app = App::Instance();
    const bool unlocked = app.FinishUnlock(*attempt);
    m_busy = false;
    if (unlocked) {
        app.WinM();
        tfPW->clear();
        close();
    }
    emit Answered(unlocked);
}

void WinAppPassword::keyPressEvent(QKeyEvent* event)
{
    // Return reaches the window from the field and from Cancel: it means OK. Escape means
    // nothing here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PushPW->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WinAppPassword::PushCancel_Action() { showMinimized(); }
