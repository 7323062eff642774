#include "generator/QuickGenerator.h"

#include "generator/PasswordGenerator.h"

void QuickGenerator::PWGen() { z = NewPassword(); }

void QuickGenerator::PWGen7()
{
    z3 = RandomDigitString(3);
    z4 = RandomDigitString(4);
    z5 = RandomDigitString(5);
    z6 = RandomDigitString(6);
    z7 = RandomDigitString(7);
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
