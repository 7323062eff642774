#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// Lock: controls let go of the entry values they show. A field is emptied together with its
// undo history (which holds what was typed and removed), and a line field's text and shown text
// are overwritten where the field had the last copy. The controls' signals are held meanwhile:
// emptying is no edit by the user. What the toolkit copied elsewhere (a text area's document
// buffer, layout and font caches) cannot be reached from here.
namespace ForgetTexts {

// A line field, a plain or rich text area; other widgets are left as they are.
void Field(QWidget* field);
// A chooser's rows, its field when it has one, and the text typed to search its rows.
void Chooser(QComboBox& chooser);
// Every field and chooser in the window.
void Window(QWidget& window);

// A window title or a label's text that names an entry or a group: the caller keeps the text it
// set last in `kept`, and the one it replaces is overwritten once the widget has let go of it.
void SetTitle(QWidget& window, QString& kept, const QString& title);
void SetText(QLabel& label, QString& kept, const QString& text);

}  // namespace ForgetTexts
