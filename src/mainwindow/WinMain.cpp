#include "mainwindow/WinMain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <functional>

#include "app/App.h"
#include "core/SecretText.h"
#include "editing/ContentEditor.h"
#include "platform/AnchorLayout.h"
#include "platform/ForgetTexts.h"
#include "platform/Pictures.h"

namespace {

// The content area. Its own resize handler runs after the anchor layout (an event filter),
// so whatever it places last wins.
class ContentArea final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> afterResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (afterResize) afterResize();
    }
};

// 32000 is well inside Qt's own limit, so it is used as it stands.
constexpr int MaxSize = 32000;

}  // namespace

WinMain::WinMain()
{
    setObjectName(QStringLiteral("WinMain"));
    setWindowTitle(QStringLiteral("Program Title"));
    auto* content = new ContentArea(this);
    content->setObjectName(QStringLiteral("content"));
    content->resize(DesignWidth, DesignHeight);
    content->afterResize = [this] { PlaceEditor(); };
    m_content = content;
    setCentralWidget(content);

    CreateControls();

    connect(bbMini, &QToolButton::clicked, this, &WinMain::bbMini_Action);
    connect(bbHideTool, &QToolButton::clicked, this, &WinMain::bbHideTool_Action);
    connect(bbGenerator, &QToolButton::clicked, this, &WinMain::bbGenerator_Action);
    OnHover(bbMini, &WinMain::bbMini_MouseEnter, &WinMain::bbMini_MouseExit);
    OnHover(bbHideTool, &WinMain::bbHideTool_MouseEnter, &WinMain::bbHideTool_MouseExit);
    OnHover(bbGenerator, &WinMain::bbGenerator_MouseEnter);
    OnHover(bbLock, &WinMain::bbLock_MouseEnter);
    OnHover(LabelSumGroup, &WinMain::LabelSumGroup_MouseEnter);
    OnHover(LabelSumName, &WinMain::LabelSumName_MouseEnter);
    OnHover(LabelSumContent, &WinMain::LabelSumContent_MouseEnter);
    OnHover(bbStorage, &WinMain::bbStorage_MouseEnter);
    OnHover(bbSetting, &WinMain::bbSetting_MouseEnter);
    OnHover(bbOption, &WinMain::bbOption_MouseEnter);
    OnHover(bbGrouAZ, &WinMain::bbGrouAZ_MouseEnter, &WinMain::bbGrouAZ_MouseExit);
    OnHover(bbGroupZA, &WinMain::bbGroupZA_MouseEnter, &WinMain::bbGroupZA_MouseExit);
    OnHover(bbNameAZ, &WinMain::bbNameAZ_MouseEnter, &WinMain::bbNameAZ_MouseExit);
    OnHover(bbNameZA, &WinMain::bbNameZA_MouseEnter, &WinMain::bbNameZA_MouseExit);

    // The end of a resize is the first pause after its last step.
    m_resizeEnd.setSingleShot(true);
    m_resizeEnd.setInterval(300);
    connect(&m_resizeEnd, &QTimer::timeout, this, &WinMain::Event_Resized);

    OpenControls();
    ConnectGroupList();
    ConnectSearchBox();
    ConnectEntryList();
    ConnectHiddenControls();
    ConnectLock();
    ConnectToolbarButtons();
    // The menu bar (MenuCommands.cpp) reads the controls made above; the window's size comes
    // last, once the bar has taken its height above the content area.
    InstallMenus();
    Layout();
}

// The window's size is that of its content area: the menu bar, when it lies inside the
// window, comes on top of it.
void WinMain::Layout()
{
    int menuHeight = 0;
    if (const auto* bar = qobject_cast<const QMenuBar*>(menuWidget())) {
        if (!bar->isNativeMenuBar()) menuHeight = bar->sizeHint().height();
    }
    setMinimumSize(0, 0);
    setMaximumSize(MaxSize, MaxSize);
    resize(DesignWidth, DesignHeight + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WinMain::ShowTitle(const QString& title) { ForgetTexts::SetTitle(*this, m_title, title); }

void WinMain::ShowTitleOf(const QString& shown)
{
    if (bbMini->isChecked()) return ShowTitle(shown);
    const QString& program = App::Instance().ProgramName;
    // One buffer: a chain of + would leave a freed copy of the name at every step.
    QString title;
    title.reserve(program.size() + 3 + shown.size());
    title.append(program).append(QStringLiteral(" - ")).append(shown);
    ShowTitle(title);
    SecretText::Wipe(title);
}

// The controls' own open events.
void WinMain::OpenControls()
{
    LabelLeft_Open();
    bbStorage_Open();
}

void WinMain::Event_Open()
{
    App& app = App::Instance();
    ShowTitle(app.ProgramName + QStringLiteral(" - Home"));
    app.UpdatelbGroup();
    app.UpdatelbList();
    LabelRightUpdate();
    TFName->hide();
    LabelNote->hide();
    LabelSumContent->hide();
    GroupDelOnOff();
    DocDelOnOff();
    DetailUpdate();
    bbDelDoc->SetPicture(Pictures::accounting_delete_24());
}

// The content editor watches the focus of the window's fields. It goes first, while the window
// is still whole: the focus changes of the teardown must not reach it.
WinMain::~WinMain() { delete m_editor; }

void WinMain::Event_Close() { App::Instance().AllWindowsClose(); }

void WinMain::closeEvent(QCloseEvent* event)
{
    // The user closing the window: what was typed is saved first, or given up by the person's
    // choice. The close that a quit makes asks nothing: the quit saves what the rules allow
    // (App::Event_Close).
    if (!App::Instance().Quitting() && !SavedOrGivenUp(Going::Quit)) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}
