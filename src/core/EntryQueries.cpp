#include "core/EntryQueries.h"

#include <sqlite3.h>

#include <array>

#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SecretText.h"
#include "core/ShownText.h"

namespace EntryQueries {
namespace {

// Menu order of the search box's column menu.
constexpr std::array<const char*, 8> SearchColumnNames{"Name", "GroupName", "Username", "AccNum",
                                                       "Pw",   "URL",       "Comment",  "Temp"};

const QString EntryColumns =
    QStringLiteral("rowid, Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp");
constexpr int PasswordCell = 4;
constexpr QByteArrayView MaskedUtf8("******");
// The engine refuses LIKE patterns past 50,000 bytes; longer search texts take the substring
// test below instead, well before that limit.
constexpr qsizetype MaxLikePatternBytes = 40000;

// Entries filed under the stored name of GroupTable row ?1, NULL included.
const QString InGroupRow = QStringLiteral(
    "EXISTS (SELECT 1 FROM GroupTable g WHERE g.rowid = ?1 AND g.GroupName IS "
    "ListTable.GroupName)");

// Whether the last statement deleted anything.
Deletion outcome(Database& db, bool ok)
{
    if (!ok) return Deletion::Failed;
    const std::optional<qint64> changed = RowsChanged(db);
    if (!changed) return Deletion::Failed;
    return *changed > 0 ? Deletion::Done : Deletion::Gone;
}

// The rows a fill lists, each as the list shows it (see EntryRow): the one way a list row is
// made, for a fill and for a row rewritten after a save alike.
std::optional<std::vector<EntryRow>> readEntries(Database& db, const QString& where,
                                                 const SqlParams& params, bool showPasswords)
{
    // In a UTF-8 store a text name's cell is its stored bytes; otherwise the row carries them.
    bool utf8 = true;
    if (!db.ForEachRow(QStringLiteral("PRAGMA encoding"), {},
                       [&utf8](const RowView& row) { utf8 = row.Bytes(0) == "UTF-8"; })) {
        return std::nullopt;
    }
    std::vector<EntryRow> rows;
    const bool ok = db.ForEachRow(
        QStringLiteral("SELECT %1 FROM ListTable%2 ORDER BY rowid").arg(EntryColumns, where),
        params, [&rows, showPasswords, utf8](const RowView& values) {
            std::array<int, 8> types;
            for (int cell = 0; cell < 8; ++cell) {
                types[static_cast<size_t>(cell)] = values.Type(cell + 1);
            }
            const auto build = [&](QByteArrayView storedName) {
                std::array<QByteArrayView, 8> cells;
                qsizetype bytes = storedName.size();
                for (int cell = 0; cell < 8; ++cell) {
                    // A BLOB shows as its bytes, as an entry's fields show it, in any encoding.
                    const int column = cell + 1;
                    const int type = types[static_cast<size_t>(cell)];
                    cells[static_cast<size_t>(cell)] = cell == PasswordCell && !showPasswords
                                                           ? MaskedUtf8
                                                       : type == SQLITE_BLOB ? values.Raw(column)
                                                                             : values.Bytes(column);
                    bytes += cells[static_cast<size_t>(cell)].size();
                }
                EntryRow& row = rows.emplace_back();
                row.rowid = values.Int64(0);
                // Room for every cell at once, the name as stored too: the row grows no more.
                row.cells.Reserve(bytes, storedName.isNull() ? 8 : 9);
                for (const QByteArrayView cell : cells) row.cells.Append(cell);
                if (!storedName.isNull()) row.cells.Append(storedName);
            };
            if (utf8 && types[0] == SQLITE_TEXT) {
                build({});
            } else {
                // Before the cells: reading a text's cell converts it from the store's encoding.
                StoredValue::WithPackedBeside(values, 1, build);
            }
        });
    if (!ok) return std::nullopt;
    return rows;
}

}  // namespace

Filter GroupFilter(const QString& group)
{
    if (group == EntriesStore::AllGroups) return {};
    return {Filter::Kind::Group, group, 0, std::nullopt};
}

Filter GroupFilter(const GroupRow& listed)
{
    if (listed.fixed == FixedGroup::AllGroups) return {};
    return {Filter::Kind::Group, listed.name.Text(), 0, listed};
}

QString SearchColumn(int row)
{
    if (row < 0 || row >= static_cast<int>(SearchColumnNames.size())) return {};
    return QString::fromLatin1(SearchColumnNames[static_cast<size_t>(row)]);
}

QString LikePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

std::optional<std::vector<EntryRow>> ReadEntries(Database& db, const Filter& filter,
                                                 bool showPasswords)
{
    QString where;
    SqlParams params;
    switch (filter.kind) {
    case Filter::Kind::All:
        break;
    case Filter::Kind::Group:
        if (filter.listed) {
            where = QStringLiteral(" WHERE ") + InListedGroup(*filter.listed);
            params = GroupParams(*filter.listed);
        } else {
            where = QStringLiteral(" WHERE GroupName=?");
            params << filter.text;
        }
        break;
    case Filter::Kind::Search: {
        const QString column = SearchColumn(filter.column);
        if (filter.text == SearchPlaceholder || column.isEmpty()) break;
        const QString pattern = LikePattern(filter.text);
        if (pattern.toUtf8().size() <= MaxLikePatternBytes) {
            where = QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(column);
            params << pattern;
        } else {
            // The same match as LIKE (ASCII letters fold, nothing else does); a value shorter
            // than the text cannot hold it, so a pasted text longer than every value lists none.
            where = QStringLiteral(
                        " WHERE length(%1) >= CAST(? AS INTEGER)"
                        " AND instr(lower(%1), lower(?)) > 0")
                        .arg(column);
            params << QString::number(filter.text.toUcs4().size()) << filter.text;
        }
        break;
    }
    }
    return readEntries(db, where, params, showPasswords);
}

std::optional<std::vector<EntryRow>> ReadEntry(Database& db, qint64 rowid, bool showPasswords)
{
    return readEntries(db, QStringLiteral(" WHERE rowid = ?"), {SqlParam::Integer(rowid)},
                       showPasswords);
}

std::optional<QStringList> ReadGroups(Database& db)
{
    const auto rows = ReadGroupRows(db);
    if (!rows) return std::nullopt;
    QStringList groups;
    for (const GroupRow& row : *rows) groups << row.name.Text();
    return groups;
}

std::optional<std::vector<GroupRow>> ReadGroupRows(Database& db)
{
    std::vector<GroupRow> groups;
    // The program's own rows are those the seeding's own comparison finds, the first of each.
    bool allGroups = false;
    bool unGroup = false;
    const bool ok = db.ForEachRow(
        QStringLiteral("SELECT rowid, GroupName, GroupName = ?1, GroupName = ?2 FROM GroupTable "
                       "ORDER BY rowid"),
        {EntriesStore::AllGroups, EntriesStore::UnGroup}, [&](const RowView& row) {
            GroupRow& group = groups.emplace_back();
            group.rowid = row.Int64(0);
            group.name = StoredValue::FromColumn(row, 1);
            if (!allGroups && row.Int64(2) != 0) {
                group.fixed = FixedGroup::AllGroups;
                allGroups = true;
            } else if (!unGroup && row.Int64(3) != 0) {
                group.fixed = FixedGroup::UnGroup;
                unGroup = true;
            }
        });
    if (!ok) return std::nullopt;
    return groups;
}

std::optional<QStringList> EntryNamesInGroup(Database& db, qint64 groupRowid)
{
    QStringList names;
    const bool ok = db.ForEachRow(QStringLiteral("SELECT Name FROM ListTable WHERE ") + InGroupRow +
                                      QStringLiteral(" ORDER BY rowid"),
                                  {QString::number(groupRowid)},
                                  [&names](const RowView& row) { names << row.Text(0); });
    if (!ok) return std::nullopt;
    return names;
}

std::optional<qint64> RowsChanged(Database& db)
{
    std::optional<qint64> changed;
    if (!db.ForEachRow(QStringLiteral("SELECT changes()"), {},
                       [&changed](const RowView& row) { changed = row.Int64(0); })) {
        return std::nullopt;
    }
    return changed;
}

QString EntryStillNamed(const StoredValue& name)
{
    return QStringLiteral("rowid = ?1 AND ") + name.Condition(QStringLiteral("Name"), 2);
}

SqlParams EntryParams(qint64 rowid, const StoredValue& name)
{
    return SqlParams{QString::number(rowid)} + name.Params();
}

QString GroupStillNamed(const GroupRow& group)
{
    return QStringLiteral("rowid = ?1 AND ") + group.name.Condition(QStringLiteral("GroupName"), 2);
}

QString InListedGroup(const GroupRow& group)
{
    // The group's stored name, read once for the whole statement rather than once a row.
    const QString stored = StoredGroupName(group, 1);
    return QStringLiteral("(EXISTS %1 AND ListTable.GroupName IS %1)").arg(stored);
}

QString StoredGroupName(const GroupRow& group, int first)
{
    return QStringLiteral("(SELECT g.GroupName FROM GroupTable g WHERE g.rowid = ?%1 AND %2)")
        .arg(first)
        .arg(group.name.Condition(QStringLiteral("g.GroupName"), first + 1));
}

QString GroupStillStored(const GroupRow& group, int first)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM GroupTable g WHERE g.rowid = ?%1 AND %2)")
        .arg(first)
        .arg(group.name.Condition(QStringLiteral("g.GroupName"), first + 1));
}

std::optional<bool> GroupStored(Database& db, const GroupRow& group)
{
    bool found = false;
    if (!db.ForEachRow(QStringLiteral("SELECT 1 FROM GroupTable WHERE ") + GroupStillNamed(group),
                       GroupParams(group), [&found](const RowView&) { found = true; })) {
        return std::nullopt;
    }
    return found;
}

SqlParams GroupParams(const GroupRow& group)
{
    return SqlParams{QString::number(group.rowid)} + group.name.Params();
}

StoredValue StoredName(QByteArrayView nameCell, QByteArrayView storedNameCell)
{
    if (storedNameCell.isEmpty()) return StoredValue::Utf8Text(nameCell);
    return StoredValue::UnpackedBeside(nameCell, storedNameCell);
}

Deletion DeleteEntry(Database& db, qint64 rowid, const StoredValue& name)
{
    const bool ok =
        db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE ") + EntryStillNamed(name),
                      EntryParams(rowid, name));
    return outcome(db, ok);
}

Deletion DeleteGroup(Database& db, const GroupRow& group)
{
    // The entries first, while the group row still names them; both statements check that the
    // row still holds the listed name, inside the one transaction.
    const bool ok =
        db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE ") + InListedGroup(group),
                      GroupParams(group)) &&
        db.SQLExecute(QStringLiteral("DELETE FROM GroupTable WHERE ") + GroupStillNamed(group),
                      GroupParams(group));
    return outcome(db, ok);
}

QString GroupDeletionText(const QString& group, const QStringList& entryNames)
{
    const QString nl = QStringLiteral("\n");
    const QString shownGroup = ShownText::Elided(group);
    QStringList shownNames;
    for (const QString& name : entryNames) shownNames << ShownText::Elided(name);
    const QString inGroup =
        QStringLiteral("(All Docs in  '") + shownGroup + QStringLiteral("' Group )");
    if (entryNames.isEmpty())
        return nl + nl + QLatin1Char('\'') + shownGroup + QStringLiteral("' Group");
    if (entryNames.size() < 15) return nl + shownNames.join(nl) + nl + inGroup;
    return nl + nl + shownNames.first() + nl + QStringLiteral("And ... ") +
           QString::number(entryNames.size() - 1) + QStringLiteral(" Docs more") + nl + nl +
           inGroup;
}

}  // namespace EntryQueries
