/*
 * Puts a star before each extension, so "image/jpeg" with ".jpe;.jpg" becomes "image/jpeg (*.jpe
 * *.jpg)".
 */
#include "core/FileTypes.h"

#include <QStringList>

QString FileType::Filter() const
{
    QStringList patterns;
    const auto list = QString::fromLatin1(extensions).split(QLatin1Char(';'));
    for (const QString& extension : list) patterns << QLatin1Char('*') + extension;
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name),
                                         patterns.join(QLatin1Char(' ')));
}
