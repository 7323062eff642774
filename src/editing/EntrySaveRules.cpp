#include "editing/EntrySaveRules.h"

#include <QByteArray>

#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/ShownText.h"

namespace EntrySaveRules {
namespace {

bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A stored name, as UTF-8, compared trimmed with an already trimmed name. Most names have no
// white space at their ends, or only ASCII white space: those are compared as bytes, so a scan
// of a large store allocates nothing. A name that begins or ends with another character
// outside ASCII (possibly Unicode white space) is trimmed the way TrimmedName trims.
bool trimmedEquals(QByteArrayView stored, QByteArrayView wanted, const QString& wantedText)
{
    if (stored.size() < wanted.size()) return false;
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && asciiSpace(stored[begin])) ++begin;
    while (end > begin && asciiSpace(stored[end - 1])) --end;
    const QByteArrayView core = stored.sliced(begin, end - begin);
    const bool plainEnds = core.isEmpty() || (static_cast<unsigned char>(core.front()) < 0x80 &&
                                              static_cast<unsigned char>(core.back()) < 0x80);
    if (plainEnds) return core == wanted;
    return TrimmedName(QString::fromUtf8(core)) == wantedText;
}

Result failed(Outcome outcome, const QString& trimmed)
{
    Result result;
    result.outcome = outcome;
    result.trimmedName = trimmed;
    return result;
}

// The rowid of the row the connection inserted last; -1 when it cannot be read.
qint64 lastInsertedRow(Database& db)
{
    qint64 rowid = -1;
    if (!db.ForEachRow(QStringLiteral("SELECT last_insert_rowid()"), {},
                       [&rowid](const RowView& row) { rowid = row.Int64(0); })) {
        return -1;
    }
    return rowid;
}

// The refusal of a save whose group is gone, or nullopt when the group may be stored.
std::optional<Result> groupRefusal(Database& db, const QString& chooserText, const QString& trimmed)
{
    const std::optional<bool> known = GroupKnown(db, chooserText);
    if (!known) return failed(Outcome::DatabaseError, trimmed);
    if (*known) return std::nullopt;
    Result result = failed(Outcome::GroupGone, trimmed);
    result.group = chooserText;
    return result;
}

}  // namespace

QString Result::Message(const QString& itemWord, const QString& changedName) const
{
    switch (outcome) {
    case Outcome::BlankName:
        return QStringLiteral("Name field cannot be blank");
    case Outcome::DuplicateName:
        return QStringLiteral("The Name '") + ShownText::Elided(trimmedName) +
               QStringLiteral("' already exists");
    case Outcome::EntryGone:
        return QStringLiteral("The ") + itemWord + QStringLiteral(" '") +
               ShownText::Elided(changedName) +
               QStringLiteral(
                   "' no longer exists: it was deleted or renamed meanwhile. "
                   "Nothing was saved.");
    case Outcome::GroupGone:
        return QStringLiteral("The group '") + ShownText::Elided(group) +
               QStringLiteral(
                   "' no longer exists: it was deleted or renamed meanwhile. Choose another "
                   "group. Nothing was saved.");
    case Outcome::NoEntryChosen:
        return QStringLiteral("No ") + itemWord +
               QStringLiteral(" is chosen, so nothing was saved.");
    case Outcome::Saved:
    case Outcome::DatabaseError:
        break;
    }
    return {};
}

QString TrimmedName(const QString& name) { return name.trimmed(); }

QString StoredGroup(const QString& chooserText)
{
    if (chooserText.isEmpty() || chooserText == EntriesStore::AllGroups) {
        return EntriesStore::UnGroup;
    }
    return chooserText;
}

std::optional<bool> GroupKnown(Database& db, const QString& chooserText)
{
    const QString group = StoredGroup(chooserText);
    if (group == EntriesStore::UnGroup) return true;
    bool known = false;
    if (!db.ForEachRow(QStringLiteral("SELECT 1 FROM GroupTable WHERE GroupName=? LIMIT 1"),
                       {group}, [&known](const RowView&) { known = true; })) {
        return std::nullopt;
    }
    return known;
}

std::optional<bool> NameTaken(Database& db, const QString& trimmedName, qint64 except)
{
    const QByteArray wanted = trimmedName.toUtf8();
    bool taken = false;
    // A stored name whose trimmed form is the name holds it: the engine picks those out, and
    // only they are compared here.
    const bool read =
        db.ForEachRow(QStringLiteral("SELECT rowid, Name FROM ListTable WHERE instr(Name, ?) > 0"),
                      {trimmedName}, [&](const RowView& row) {
                          if (taken || row.Int64(0) == except) return;
                          taken = trimmedEquals(row.Bytes(1), wanted, trimmedName);
                      });
    if (!read) return std::nullopt;
    return taken;
}

Result SaveNew(Database& db, const EntryFields& fields)
{
    const QString trimmed = TrimmedName(fields.name);
    if (trimmed.isEmpty()) return failed(Outcome::BlankName, trimmed);
    const std::optional<bool> taken = NameTaken(db, trimmed);
    if (!taken) return failed(Outcome::DatabaseError, trimmed);
    if (*taken) return failed(Outcome::DuplicateName, trimmed);
    if (auto refusal = groupRefusal(db, fields.group, trimmed)) return *refusal;

    // The pseudo-groups are added when GroupTable lacks them, whatever the lists show.
    if (!EntriesStore::SeedGroups(db)) return failed(Outcome::DatabaseError, trimmed);
    DatabaseRecord record;
    record.Column(QStringLiteral("NuL"), QStringLiteral("2"));
    record.Column(QStringLiteral("Name"), fields.name);
    record.Column(QStringLiteral("GroupName"), StoredGroup(fields.group));
    record.Column(QStringLiteral("Username"), fields.username);
    record.Column(QStringLiteral("AccNum"), fields.accNum);
    record.Column(QStringLiteral("Pw"), fields.password);
    record.Column(QStringLiteral("Comment"), fields.comment);
    record.Column(QStringLiteral("URL"), fields.url);
    record.Column(QStringLiteral("Temp"), fields.note);
    if (!db.InsertRecord(QStringLiteral("ListTable"), record)) {
        return failed(Outcome::DatabaseError, trimmed);
    }
    const qint64 rowid = lastInsertedRow(db);
    if (rowid < 0 || !db.Commit()) return failed(Outcome::DatabaseError, trimmed);
    Result result;
    result.trimmedName = trimmed;
    result.rowid = rowid;
    return result;
}

Result SaveEdit(Database& db, qint64 rowid, const StoredValue& storedName,
                const EntryFields& fields)
{
    if (rowid < 0) return failed(Outcome::NoEntryChosen, {});
    const QString trimmed = TrimmedName(fields.name);
    if (trimmed.isEmpty()) return failed(Outcome::BlankName, trimmed);

    // The row to change is found by its rowid and must still carry the name it was loaded
    // with, as stored: another program may have stored it as NULL, a BLOB or bytes that are
    // not UTF-8, which no text typed or shown could match.
    struct Current {
        QString name;
        QString group;
        bool plainGroup = true;  // GroupName is text that reads back as it is shown
    };
    std::optional<Current> current;
    const QStringList where = EntryQueries::EntryParams(rowid, storedName);
    if (!db.ForEachRow(QStringLiteral("SELECT Name, GroupName, ") +
                           StoredValue::Select(QStringLiteral("GroupName")) +
                           QStringLiteral(" FROM ListTable WHERE ") +
                           EntryQueries::EntryStillNamed(storedName),
                       where, [&current](const RowView& row) {
                           const StoredValue group = StoredValue::FromRow(row, 2);
                           current = Current{row.Text(0), row.Text(1),
                                             group.kind() == StoredValue::Kind::Text &&
                                                 group.Text().toUtf8() == group.bytes()};
                       })) {
        return failed(Outcome::DatabaseError, trimmed);
    }
    if (!current) return failed(Outcome::EntryGone, trimmed);

    // A name that is unchanged, trimmed, needs no scan: the entry keeps the name it has.
    if (TrimmedName(current->name) != trimmed) {
        const std::optional<bool> taken = NameTaken(db, trimmed, rowid);
        if (!taken) return failed(Outcome::DatabaseError, trimmed);
        if (*taken) return failed(Outcome::DuplicateName, trimmed);
    }

    // A name or group left as loaded keeps its stored value: written back as shown, a value
    // that is not plain text would lose its bytes, and the entry its group. The entry's own
    // group stands even when GroupTable lacks it (an older writer's); another must be listed.
    const QString group = StoredGroup(fields.group);
    const bool keepName = fields.name == current->name;
    const bool keepGroup =
        group == current->group || (!current->plainGroup && fields.group == current->group);
    if (!keepGroup) {
        if (auto refusal = groupRefusal(db, fields.group, trimmed)) return *refusal;
    }
    QStringList columns;
    QStringList params = where;
    const auto set = [&columns, &params](const char* column, const QString& value) {
        params << value;
        columns << QStringLiteral("%1=?%2").arg(QLatin1String(column)).arg(params.size());
    };
    if (!keepName) set("Name", fields.name);
    if (!keepGroup) set("GroupName", group);
    set("Username", fields.username);
    set("AccNum", fields.accNum);
    set("Pw", fields.password);
    set("URL", fields.url);
    set("Comment", fields.comment);
    set("Temp", fields.note);
    if (!db.SQLExecute(QStringLiteral("UPDATE ListTable SET ") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(" WHERE ") + EntryQueries::EntryStillNamed(storedName),
                       params)) {
        return failed(Outcome::DatabaseError, trimmed);
    }
    const std::optional<qint64> changed = EntryQueries::RowsChanged(db);
    if (!changed) return failed(Outcome::DatabaseError, trimmed);
    if (*changed != 1) {
        db.Rollback();
        return failed(Outcome::EntryGone, trimmed);
    }
    if (!db.Commit()) return failed(Outcome::DatabaseError, trimmed);
    Result result;
    result.trimmedName = trimmed;
    result.rowid = rowid;
    return result;
}

}  // namespace EntrySaveRules
