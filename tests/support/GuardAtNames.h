#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/FilePlace.h"
#include "core/HeldFolder.h"
#include "export/ExportTarget.h"

// The export guard of a program that has just taken the data folder and opened its files at
// these names: the identities as they are now.
inline ExportTarget::Guard GuardAtNames(const QString& folder, const QStringList& files)
{
    std::optional<HeldFolder> held;
    if (const auto identity = FileIdentity::Of(folder)) {
        held = HeldFolder{folder, identity->device, identity->inode};
    }
    std::vector<FilePlace> places;
    for (const QString& file : files) {
        if (const auto place = FilePlace::Of(file)) places.push_back(*place);
    }
    return {held, std::move(places)};
}
