#include "core/StoreCheck.h"

#include <sqlite3.h>

#include "core/Database.h"

namespace StoreCheck {

std::optional<QStringList> Problems(Database& db)
{
    QStringList lines;
    const bool ok = db.ForEachRow(QStringLiteral("PRAGMA quick_check"), {},
                                  [&lines](const RowView& row) { lines << row.Text(0); });
    if (!ok) {
        // The check stops at a page too broken to walk: that is its verdict, not a failure.
        const int primary = db.ErrorCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
            return QStringList{db.ErrorMessage()};
        }
        return std::nullopt;
    }
    if (lines == QStringList{QStringLiteral("ok")}) return QStringList();
    // No rows at all is no verdict either: taken for damage.
    if (lines.isEmpty()) lines << QStringLiteral("The check found nothing to read.");
    return lines;
}

}  // namespace StoreCheck
