#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <iterator>
#include <type_traits>

class BevelButton;
class QLabel;
class QLineEdit;
class QPixmap;

// What the create-group and rename-group windows share: the window frame, the "Group Name:"
// label and field, and the icon buttons in one look. Each window lays out its controls from a
// table of design rectangles; neither window is resizable.
namespace GroupWindowParts {

// One control of a window's table: made in table order, so a later control lies on top.
template <class W>
struct ControlRow {
    const char* name;
    QRect rect;
    QWidget* (*create)(W&);
};

// Makes the control of the member's own kind in the window and stores it there.
template <auto Member, class W>
QWidget* Make(W& window)
{
    using Control = std::remove_pointer_t<std::remove_reference_t<decltype(window.*Member)>>;
    auto* control = new Control(&window);
    window.*Member = control;
    return control;
}

template <class W, size_t N>
void CreateControls(W& window, const ControlRow<W> (&rows)[N])
{
    for (const ControlRow<W>& row : rows) {
        QWidget* control = row.create(window);
        control->setObjectName(QLatin1String(row.name));
        control->setGeometry(row.rect);
    }
}

// A fixed-size document window with a close and a minimise box, centred on the main screen.
void SetUpWindow(QWidget& window, const char* name, QSize size);
// The "Group Name:" caption in the system font.
void NameLabel(QLabel* label);
// Bordered, black on white, not masked, without a length limit; the window's only focus.
void NameField(QLineEdit* field);
// A 24-pixel picture over an 11 point dark blue caption; never takes the focus.
void IconButton(BevelButton* button, const QString& caption, const QPixmap* picture);

}  // namespace GroupWindowParts
