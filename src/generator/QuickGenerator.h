#pragma once

#include <QString>

// The generator that each entry form owns: a ready 12-character password and random digit
// strings of three to seven digits, from which the forms build passwords, user names
// ("myUN" + four digits) and entry names ("Name" + seven digits). A form runs the operation it
// needs and reads the value in the same handler; the values stay until the next run.
class QuickGenerator {
public:
    static constexpr int PasswordLength = 12;

    QuickGenerator() = default;
    QuickGenerator(const QuickGenerator&) = delete;
    QuickGenerator& operator=(const QuickGenerator&) = delete;
    ~QuickGenerator() { Forget(); }

    // Lock: the values made last are overwritten (where a field shares one, by whichever of
    // the two lets go of it last) and emptied.
    void Forget();

    // Fills z with a new password: digits and both letter cases, each class at least once.
    void PWGen();
    // Fills z3 to z7 with new strings of 3 to 7 uniform decimal digits.
    void PWGen7();

    // What the generator buttons write. A new password by PWGen's rules; z stays as it was.
    static QString NewPassword();
    // PWGen7, then "myUN" + z4.
    QString NewUserName();
    // PWGen7, then "Name" + z7.
    QString NewEntryName();

    QString z;
    QString z3;
    QString z4;
    QString z5;
    QString z6;
    QString z7;
};
