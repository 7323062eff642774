#include "editing/QuickDefaultName.h"

#include <sodium.h>

QString QuickDefaultName()
{
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    const quint32 first = randombytes_uniform(10);
    const quint32 rest = 100000 + randombytes_uniform(900000);
    return QStringLiteral("Name") + QString::number(first) + QString::number(rest);
}
