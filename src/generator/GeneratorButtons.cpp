/*
 * Gives each generator button its hint and its new value, and puts that value into a field. Press
 * joins NewValue and ReplaceText, while ShowHint joins Hint and HintPosition. Nothing is kept
 * here: names and user names renew the digit strings of the caller's generator, and passwords come
 * from a static method.
 */
#include "generator/GeneratorButtons.h"

#include <QCursor>
#include <QLineEdit>

#include "core/SecretText.h"
#include "generator/QuickGenerator.h"
#include "platform/Platform.h"

namespace GeneratorButtons {

QString Hint(Role role)
{
    switch (role) {
    case Role::Name:
        return QStringLiteral("Name Generator");
    case Role::Username:
        return QStringLiteral("Username Generator");
    case Role::Password:
        return QStringLiteral("Password Generator");
    }
    return {};
}

QString NewValue(Role role, QuickGenerator& generator)
{
    switch (role) {
    case Role::Name:
        return generator.NewEntryName();
    case Role::Username:
        return generator.NewUserName();
    case Role::Password:
        return QuickGenerator::NewPassword();
    }
    return {};
}

void ReplaceText(QLineEdit* field, const QString& text)
{
    // The text replaced may be a password: overwritten once the field lets go of it.
    QString replaced = field->text();
    // Under a hiding echo mode the displayed text is a separate string from the real one, so it is
    // taken and wiped as well.
    QString shown = field->displayText();
    field->setText(text);
    SecretText::Wipe(replaced);
    SecretText::Wipe(shown);
}

void Press(Role role, QuickGenerator& generator, QLineEdit* field)
{
    ReplaceText(field, NewValue(role, generator));
}

QPoint HintPosition(QPoint pointer) { return pointer + QPoint(0, 20); }

void ShowHint(Role role, QPoint pointer)
{
    platform::tooltip().Show(Hint(role), HintPosition(pointer));
}

void ShowHint(Role role) { ShowHint(role, QCursor::pos()); }

}  // namespace GeneratorButtons
