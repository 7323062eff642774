/*
 * Builds short random texts from libsodium, drawing one character at a time after making sure the
 * library is initialised.
 */
#include "editing/QuickDefaultName.h"

#include <sodium.h>

namespace {

void ready()
{
    static const bool initialised = sodium_init() >= 0;
    Q_UNUSED(initialised);
}

}  // namespace

QString QuickDigits(int k)
{
    ready();
    QString digits = QString::number(randombytes_uniform(10));
    // The first of the k - 1 digits is 1-9, every other 0-9.
    digits += QString::number(1 + randombytes_uniform(9));
    // For k = 7 this adds five digits to the two above.
    for (int i = 2; i < k; ++i) digits += QString::number(randombytes_uniform(10));
    return digits;
}

QString QuickDefaultName() { return QStringLiteral("Name") + QuickDigits(7); }

QString QuickPassword()
{
    ready();
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString password;
    for (int i = 0; i < 12; ++i) {
        // sizeof counts the closing zero byte, so the bound is 62 and the index runs from 0 to 61.
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    }
    return password;
}
