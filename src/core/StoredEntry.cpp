/*
 * Loads one ListTable row into an array of StoredValue and wipes it again. The column number is at
 * once the index into ColumnNames, the position in the SELECT and the index into m_values.
 */
#include "core/StoredEntry.h"

#include <QStringList>

#include "core/Database.h"

namespace {

// Must keep the order of the Column enum: Password is 4, and entry 4 here is "Pw".
const std::array<const char*, StoredEntry::ColumnCount> ColumnNames{
    "Name", "GroupName", "Username", "AccNum", "Pw", "URL", "Comment", "Temp"};

}  // namespace

QString StoredEntry::ColumnName(int column)
{
    return QString::fromLatin1(ColumnNames[static_cast<size_t>(column)]);
}

std::optional<StoredEntry> StoredEntry::Read(Database& db, qint64 rowid)
{
    QStringList select;
    for (int column = 0; column < ColumnCount; ++column) {
        select << ColumnName(column);
    }
    StoredEntry entry;
    // The callback runs only for a row that was found, so an unknown rowid leaves m_rowid at -1
    // and still returns an entry, while nullopt is kept for a failed read.
    const bool ok = db.ForEachRow(QStringLiteral("SELECT ") + select.join(QLatin1Char(',')) +
                                      QStringLiteral(" FROM ListTable WHERE rowid=?"),
                                  {QString::number(rowid)}, [&entry, rowid](const RowView& row) {
                                      entry.m_rowid = rowid;
                                      for (int column = 0; column < ColumnCount; ++column) {
                                          entry.m_values[static_cast<size_t>(column)] =
                                              StoredValue::FromColumn(row, column);
                                      }
                                  });
    if (!ok) return std::nullopt;
    return entry;
}

void StoredEntry::Forget()
{
    for (StoredValue& value : m_values) value.Wipe();
    m_rowid = -1;
}
