#pragma once

#include <QPoint>
#include <QString>

class QLineEdit;
class QuickGenerator;

// The gear buttons beside the Name, Username and Password fields of the entry forms. A press
// replaces the whole text of the field beside the button with a value from the quick generator
// of the form that holds the button; it never moves the keyboard focus and saves nothing.
namespace GeneratorButtons {

enum class Role { Name, Username, Password };

// "Name Generator", "Username Generator", "Password Generator".
QString Hint(Role role);

// The value a press writes: "Name" + seven digits, "myUN" + four digits (both through the
// form's PWGen7, which renews its z3 to z7), or a new 12-character password (the form's z
// stays as it was).
QString NewValue(Role role, QuickGenerator& generator);

// Replaces the field's whole text. The focus stays where it is and the field's textEdited
// signal does not fire (textChanged does); a form that saves on a text signal must block it
// around this call.
void ReplaceText(QLineEdit* field, const QString& text);

// A press: ReplaceText(field, NewValue(role, generator)).
void Press(Role role, QuickGenerator& generator, QLineEdit* field);

// Where the entry windows show a hint: 20 pixels below the pointer, in screen coordinates.
QPoint HintPosition(QPoint pointer);
// Shows the role's hint as a tooltip that hides by itself, at HintPosition of the pointer
// (screen coordinates, as a QEnterEvent's globalPosition() gives it).
void ShowHint(Role role, QPoint pointer);
// The same at the pointer's current position.
void ShowHint(Role role);

}  // namespace GeneratorButtons
