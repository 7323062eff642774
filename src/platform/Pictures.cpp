/*
 * Loads each named picture from its file when first asked for and keeps it in a slot numbered by
 * its Id. File names and ids are generated from one macro list, which keeps array positions and
 * enum values in step.
 */
#include "platform/Pictures.h"

#include <QDir>
#include <QImageReader>
#include <array>
#include <memory>

namespace Pictures {
namespace {

constexpr const char* FileNames[] = {
#define KEYLOFT_PICTURE_FILE(name, file) file,
    KEYLOFT_PICTURES(KEYLOFT_PICTURE_FILE)
#undef KEYLOFT_PICTURE_FILE
};
constexpr size_t Count = std::size(FileNames);

QString& folder()
{
    static QString path = QStringLiteral(":/Resources");
    return path;
}

std::array<std::unique_ptr<const QPixmap>, Count>& cache()
{
    static std::array<std::unique_ptr<const QPixmap>, Count> filled;
    return filled;
}

}  // namespace

QString FileName(Id id) { return QString::fromLatin1(FileNames[static_cast<size_t>(id)]); }

// Affects later loads only; a filled slot keeps its picture.
void SetFolder(const QString& path) { folder() = path; }

// Destroys the pixmaps, so pointers that Get() returned earlier must not be used afterwards.
void ResetForTests()
{
    for (auto& slot : cache()) slot.reset();
}

const QPixmap* Get(Id id)
{
    auto& slot = cache()[static_cast<size_t>(id)];
    if (!slot) {
        // The format is named, so a file is never taken for another kind than its name says.
        const QString file = FileName(id);
        QImageReader reader(QDir(folder()).filePath(file),
                            file.section(QLatin1Char('.'), -1).toLatin1());
        const QImage image = reader.read();
        if (!image.isNull()) slot = std::make_unique<const QPixmap>(QPixmap::fromImage(image));
    }
    return slot.get();
}

}  // namespace Pictures
