/*
 * Builds a resizable window with two nested anchor layouts: the outer one places the panel and the
 * welcome line in the window, the inner one places the list and the text area in the panel's page.
 * All rectangles are written in window coordinates and those inside the page are shifted to its
 * origin. The constructor fills the welcome line from App, while the title stays a placeholder
 * until Event_Open runs.
 */
#include "info/WinHelp.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "app/App.h"
#include "platform/AnchorLayout.h"
#include "platform/DesignLabel.h"
#include "platform/WindowKinds.h"

namespace {
using namespace AnchorLocks;
constexpr QSize Design{743, 428};
// Starts one pixel left of the window and ends at its design width (-1 + 744 = 743). It stops at
// 46 + 360 = 406, above the welcome line at 409.
constexpr QRect PanelRect{-1, 46, 744, 360};
}  // namespace

WinHelp::WinHelp() : QWidget(nullptr, WindowKinds::Document)
{
    setObjectName(QStringLiteral("WinHelp"));
    setWindowTitle(QStringLiteral("Title"));
    resize(Design);
    setMinimumSize(64, 64);
    setMaximumSize(WindowKinds::MaxSize, WindowKinds::MaxSize);
    auto* layout = new AnchorLayout(this, Design);

    PPanelMain = new QStackedWidget(this);
    PPanelMain->setObjectName(QStringLiteral("PPanelMain"));
    auto* page = new QWidget(PPanelMain);
    PPanelMain->addWidget(page);
    layout->Add(PPanelMain, PanelRect, L | T | R | B);
    // The page's controls keep the window's edges through the panel, which follows all four.
    auto* pageLayout = new AnchorLayout(page, PanelRect.size());
    // Subtracting the panel's corner turns window coordinates into page coordinates: the list's
    // (-1, 46) becomes (0, 0) and the text area's (212, 46) becomes (213, 0).
    const QPoint origin = PanelRect.topLeft();

    lbGroup = new QTreeWidget(page);
    lbGroup->setObjectName(QStringLiteral("lbGroup"));
    lbGroup->setColumnCount(1);
    lbGroup->setHeaderHidden(true);
    lbGroup->setSelectionMode(QAbstractItemView::SingleSelection);
    lbGroup->setDragEnabled(false);
    lbGroup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without the right lock the list keeps its width; the text area, locked on both sides, takes
    // up the change.
    pageLayout->Add(lbGroup, QRect(-1, 46, 206, 359).translated(-origin), L | T | B);

    taListContent = new QTextEdit(page);
    taListContent->setObjectName(QStringLiteral("taListContent"));
    // Typed text stays plain; Tab types a tab.
    taListContent->setAcceptRichText(false);
    taListContent->setTabChangesFocus(false);
    taListContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    taListContent->setStyleSheet(QStringLiteral("QTextEdit { color: black; background: white; }"));
    pageLayout->Add(taListContent, QRect(212, 46, 532, 359).translated(-origin), L | T | R | B);

    LabelLeft = DesignLabel(this, "LabelLeft", QString(), {8, 409, 592, 18});
    // The same rectangle goes to the label and to the layout, so change both together.
    layout->Add(LabelLeft, {8, 409, 592, 18}, L | B);

    LabelLeft_Open();
}

void WinHelp::LabelLeft_Open()
{
    const App& app = App::Instance();
    LabelLeft->setText(QStringLiteral("Welcome to The  ") + app.ProgramName + QStringLiteral(" ") +
                       app.Version + QStringLiteral(" - Help"));
}

void WinHelp::Event_Open()
{
    setWindowTitle(App::Instance().ProgramName + QStringLiteral(" -Help"));
}
