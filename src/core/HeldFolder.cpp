/*
 * Tests whether the stored path still leads to the device and inode held, and words the refusal
 * for when it does not.
 */
#include "core/HeldFolder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

bool HeldFolder::AtItsName() const
{
    struct stat named {};
    // A failed stat counts as moved, whether the folder is missing or cannot be reached; the
    // fields of named are compared only after stat has filled them.
    return ::stat(QFile::encodeName(path).constData(), &named) == 0 && S_ISDIR(named.st_mode) &&
           named.st_dev == device && named.st_ino == inode;
}

QString HeldFolder::MovedMessage() const
{
    return QStringLiteral(
               "The data folder \"%1\" was moved or removed while the program ran: that name no "
               "longer leads to the folder this copy opened. The program saves only into that "
               "folder, so nothing was saved, neither there nor in what bears the name "
               "now, and what you typed is kept. A renamed folder works again once it has its "
               "name back; a removed one cannot come back: quit, and restore your files from a "
               "backup.")
        .arg(QDir::toNativeSeparators(path));
}
