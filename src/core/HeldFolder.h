#pragma once

#include <sys/types.h>

#include <QString>

#include "core/FilePlace.h"

// The data folder as the running copy holds it: known by the device and inode its name led to
// when the copy took it. The stores in it are opened and written by name, and a folder renamed
// or removed while the program runs may have another copy's folder at that name by the time of
// a write: each write first checks that the name still leads here. The copy keeps the folder
// open meanwhile, so a removed folder's inode is never reused by one made later.
struct HeldFolder {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;

    // Whether the name still leads to the folder held (one stat, through links as the copy
    // took it).
    bool AtItsName() const;
    FileIdentity Identity() const { return {device, inode}; }
    // Why a write was refused.
    QString MovedMessage() const;
};
