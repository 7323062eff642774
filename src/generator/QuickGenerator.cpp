/*
 * Builds the forms' passwords, user names and entry names from GeneratePassword and
 * RandomDigitString, overwriting each kept value before its successor is stored.
 */
#include "generator/QuickGenerator.h"

#include "core/SecretText.h"
#include "generator/PasswordGenerator.h"

void QuickGenerator::Forget()
{
    for (QString* value : {&z, &z3, &z4, &z5, &z6, &z7}) SecretText::Wipe(*value);
}

// Each value made replaces the one before, which is overwritten.
void QuickGenerator::PWGen()
{
    SecretText::Wipe(z);
    z = NewPassword();
}

void QuickGenerator::PWGen7()
{
    // The counter runs along with the list, so the order matters: z3 gets 3 digits, z4 gets 4, up
    // to 7 for z7.
    int digits = 3;
    for (QString* value : {&z3, &z4, &z5, &z6, &z7}) {
        SecretText::Wipe(*value);
        *value = RandomDigitString(digits++);
    }
}

QString QuickGenerator::NewPassword()
{
    return GeneratePassword(PasswordLength, true, true, true, false);
}

QString QuickGenerator::NewUserName()
{
    PWGen7();
    return QStringLiteral("myUN") + z4;
}

QString QuickGenerator::NewEntryName()
{
    PWGen7();
    return QStringLiteral("Name") + z7;
}
