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
#include "security/MasterPassword.h"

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

void WinAppPassword::Event_Open()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    setWindowTitle(app.ProgramName);
    if (!app.IsMasterPasswordSet()) {
        close();
        app.WinM();
    }
}

void WinAppPassword::PushPW_Action()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    const QString typed = tfPW->text();
    if (app.CheckMasterPassword(typed)) {
        // A password kept as typed by an older store is replaced by its hash at once.
        if (MasterPassword::Classify(app.pwWin) == MasterPassword::Form::Legacy) {
            app.RewriteMasterPassword(typed);
        }
        app.WinM();
        tfPW->clear();
        close();
    } else {
        platform::dialogs().MsgBox(QStringLiteral("Wrong Password!"));
    }
    app.PosisiLock = QStringLiteral("notyet");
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
