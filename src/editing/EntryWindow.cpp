/*
 * Builds what the entry windows have in common and keeps it in step with the main window. The
 * constructor only sizes and centres the window; a derived class makes the controls through Make,
 * MakeLabel and MakeButton, then calls FinishControls, which wraps them in m_form and connects
 * them. Until that call m_form is null, so Fields, Form and RefreshGroupChooser must wait for it.
 * The password mask, the group refill and the check for unsaved typing look the main window up
 * anew at each call and cope with its absence. Hover hints travel from eventFilter through
 * m_pendingHint to ShowPendingHint.
 */
#include "editing/EntryWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "app/Windows.h"
#include "editing/ContentEditor.h"
#include "mainwindow/WebAddresses.h"
#include "mainwindow/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/BevelButton.h"
#include "platform/ChooserRows.h"
#include "platform/DesignText.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Platform.h"

namespace {

constexpr int MaxSize = 32000;
// How long the pointer rests on a copy button before its tooltip shows.
constexpr int CopyHintDelayMs = 400;

// Changes one role in a copy of the palette, so the control's other colours stay as they were. The
// value is read as 0xRRGGBB and the colour is opaque.
void setColor(QWidget* control, QPalette::ColorRole role, QRgb rgb)
{
    QPalette colors = control->palette();
    colors.setColor(role, QColor::fromRgb(rgb));
    control->setPalette(colors);
}

}  // namespace

EntryWindow::EntryWindow(const QString& title, QSize size)
    : QWidget(nullptr, Qt::Window), m_layout(new AnchorLayout(this, size))
{
    setWindowTitle(title);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(MaxSize, MaxSize);
    // Centred on the screen of the window it is opened from.
    const QWidget* front = QApplication::activeWindow();
    // With no active window in this program the main window decides the screen, and without that
    // the primary screen does.
    if (front == nullptr) front = Windows::Live<WinMain>();
    QScreen* screen = front != nullptr ? front->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The available area leaves out task bars and docks. A 400 x 300 window on an area of 1920
        // x 1040 at the origin has its centre put at 959,519 and so its top left corner at
        // 760,370.
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(CopyHintDelayMs);
    connect(&m_hintTimer, &QTimer::timeout, this, &EntryWindow::ShowPendingHint);
}

void EntryWindow::place(QWidget* control, const Row& row)
{
    control->setObjectName(QLatin1String(row.name));
    m_layout->Add(control, row.rect, row.locks);
}

QLabel* EntryWindow::MakeLabel(const Row& row, const char* text)
{
    auto* label = Make<QLabel>(row);
    // Plain text keeps QLabel from guessing that a caption with markup characters is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromLatin1(text));
    label->setFont(DesignFont(label->font(), 11));
    setColor(label, QPalette::WindowText, 0x000000);
    FitCaption(label);
    return label;
}

BevelButton* EntryWindow::MakeButton(const Row& row, const char* caption, const QPixmap* picture)
{
    auto* button = Make<BevelButton>(row);
    const QString text = QString::fromLatin1(caption);
    button->SetLook(text.isEmpty() ? BevelButton::Look::Editor : BevelButton::Look::Toolbar);
    button->setText(text);
    button->SetPicture(picture);
    if (!text.isEmpty()) {
        button->setFont(DesignFont(button->font(), 11));
        button->SetCaptionColor(QColor(0x00, 0x40, 0x80));
    }
    return button;
}

void EntryWindow::FinishControls()
{
    // The braces fill EntryFormFields by position, so this order must follow its declaration. The
    // form receives the pointers as they are now, which is why each control has to exist already.
    m_form = std::make_unique<EntryForm>(
        EntryFormFields{TFName, PopNew, TFun, tfAcc, tfPW, tfURL, tfComment, tfTemp});
    for (QLineEdit* field : {TFName, TFun, tfAcc, tfPW, tfURL, tfComment}) {
        // QLineEdit stops at 32767 characters by default and would cut a longer stored value when
        // it is shown.
        field->setMaxLength(std::numeric_limits<int>::max());
        setColor(field, QPalette::Text, 0x000000);
        setColor(field, QPalette::Base, 0xFFFFFF);
    }
    setColor(tfTemp, QPalette::Text, 0x000000);
    setColor(tfTemp, QPalette::Base, 0xFFFFFF);
    // Tab leaves the note for the next field instead of typing a tab character, so the chain below
    // also works from inside it.
    tfTemp->setTabChangesFocus(true);
    tfTemp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tfTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* const order[] = {TFName, PopNew, TFun, tfAcc, tfPW, tfURL, tfTemp, tfComment};
    // setTabOrder links one pair at a time: seven calls chain the eight controls, with the note
    // ahead of the comment. The pairs must run in this order for the chain to hold.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    if (WinMain* main = Windows::Live<WinMain>()) {
        connect(main->bbShow, &QToolButton::toggled, this, &EntryWindow::ShowPW);
    }
    // The toggled signal comes only when the button changes, so the mask for its present state is
    // set here.
    ShowPW();

    // The activated signal comes from the person's choice, not from a refill in code, so refills
    // leave the flag alone. Once set it stays set for the life of the window, even if the row
    // picked was the one already shown.
    connect(PopNew, &QComboBox::activated, this, [this] { m_groupChosen = true; });
    connect(bbClear, &QToolButton::clicked, this, &EntryWindow::bbClear_Action);
    connect(bbURL, &QToolButton::clicked, this, &EntryWindow::bbURL_Action);
    ConnectGenerators();
    OnHoverTooltip(bbURL, QStringLiteral("Open URL"));
}

void EntryWindow::ShowPW()
{
    const WinMain* main = Windows::Live<WinMain>();
    // Without a main window the password stays masked.
    const bool shown = main != nullptr && main->bbShow->isChecked();
    tfPW->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

bool EntryWindow::MainEditorSaved()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return true;
    // The Note Form's road for a new entry is the new-entry window: asked from there, it would
    // only bring that window forward again.
    if (main->Editor().ShownRowid() < 0 && !main->bbDetail->isChecked()) return true;
    return main->SavePending();
}

void EntryWindow::FillGroupChooser()
{
    if (const WinMain* main = Windows::Live<WinMain>()) {
        ChooserRows::Fill(*PopNew, *main->lbGroup);
    } else {
        PopNew->clear();
    }
}

void EntryWindow::RefreshGroupChooser()
{
    // Read before the refill, because the refill itself alters the chooser and the answer would
    // then no longer tell what the person did.
    const bool left = !m_form->Changed(StoredEntry::Group);
    // The row picked or shown, by its row and value: a row that shows alike is another group.
    const ChooserRows::Choice kept = ChooserRows::Current(*PopNew);
    std::optional<StoredEntry> followed;
    // Both tests are needed: someone who picks another group and then the first one again has
    // changed nothing, yet has chosen, and that row is kept rather than replaced by the stored
    // group.
    if (!m_groupChosen && left) followed = FollowedEntry();
    FillGroupChooser();
    if (followed) {
        ChooserRows::Show(*PopNew, followed->Value(StoredEntry::Group));
    } else {
        ChooserRows::Restore(*PopNew, kept);
    }
    // A group the person left alone still counts as shown: the refill is no change of theirs.
    if (left) m_form->TakeShown(StoredEntry::Group, followed ? &*followed : nullptr);
}

void EntryWindow::GroupsChanged()
{
    for (const char* name : {"WinNewList", "WinEditList"}) {
        // qobject_cast passes a null through and turns a window of another class into null, so
        // only live entry windows are refilled.
        if (auto* window = qobject_cast<EntryWindow*>(Windows::LiveByName(QByteArray(name)))) {
            window->RefreshGroupChooser();
        }
    }
}

void EntryWindow::bbClear_Action()
{
    for (QLineEdit* field : {TFName, TFun, tfAcc, tfPW, tfComment, tfURL}) field->clear();
    tfTemp->clear();
}

void EntryWindow::bbName_Action()
{
    GeneratorButtons::Press(GeneratorButtons::Role::Name, Quick, TFName);
}

void EntryWindow::bbUN_Action()
{
    GeneratorButtons::Press(GeneratorButtons::Role::Username, Quick, TFun);
}

void EntryWindow::bbPW_Action()
{
    GeneratorButtons::Press(GeneratorButtons::Role::Password, Quick, tfPW);
}

void EntryWindow::ConnectGenerators()
{
    using GeneratorButtons::Role;
    struct Gear {
        QAbstractButton* button;
        void (EntryWindow::*action)();
        Role role;
    };
    // The role here selects the hint only; each handler names its own role for the press, so the
    // two in a row must agree.
    const Gear gears[] = {{bbName, &EntryWindow::bbName_Action, Role::Name},
                          {bbUN, &EntryWindow::bbUN_Action, Role::Username},
                          {bbPW, &EntryWindow::bbPW_Action, Role::Password}};
    for (const Gear& gear : gears) {
        connect(gear.button, &QAbstractButton::clicked, this, gear.action);
        OnHoverTooltip(gear.button, GeneratorButtons::Hint(gear.role));
    }
}

void EntryWindow::bbURL_Action() { WebAddresses::OpenEntryUrl(tfURL->text()); }

void EntryWindow::CopyField(const QWidget* field) const
{
    QString text;
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) text = line->text();
    if (const auto* note = qobject_cast<const NoteArea*>(field)) text = note->Text();
    // The password field is an ordinary QLineEdit, so it is recognised by its pointer and not by
    // its type. A widget of neither kind above leaves the text empty.
    if (field == tfPW) {
        platform::clipboard().SetSecretText(text);
    } else {
        platform::clipboard().SetText(text);
    }
}

void EntryWindow::OnHoverTooltip(QWidget* control, const QString& text, bool delayed)
{
    // A second call for the same control replaces its hint and delay, and Qt keeps a filter that
    // is installed twice only once.
    m_hints.insert(control, {text, delayed});
    control->installEventFilter(this);
}

// The tooltip shows 20 pixels below the pointer, where the pointer is when it shows.
void EntryWindow::ShowPendingHint()
{
    // This may be called before the timer runs out. Stopping it and emptying the hint afterwards
    // let one entry show at most one tooltip.
    m_hintTimer.stop();
    if (m_pendingHint.isEmpty()) return;
    platform::tooltip().Show(m_pendingHint, QCursor::pos() + QPoint(0, 20));
    m_pendingHint.clear();
}

bool EntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        const auto it = m_hints.constFind(watched);
        if (it != m_hints.constEnd()) {
            m_pendingHint = it->first;
            if (it->second) {
                // Starting a running timer begins the wait again. If one delayed button is entered
                // at 0 ms and another at 300 ms, only the second hint shows, at 700 ms.
                m_hintTimer.start();
            } else {
                ShowPendingHint();
            }
        }
    }
    // The event is passed on and not swallowed, so the control still gets its own hover handling.
    return QWidget::eventFilter(watched, event);
}
