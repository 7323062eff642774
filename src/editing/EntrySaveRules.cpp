#include "editing/EntrySaveRules.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/ShownText.h"
#include "editing/EntrySaveSeam.h"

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

std::function<void()>& beforeWrite()
{
    static std::function<void()> hook;
    return hook;
}

void atTheWrite()
{
    if (beforeWrite()) beforeWrite()();
}

// The list row a save files the entry by: the chooser's row when its text is the chooser's
// text (picked, not typed over) and it names a group an entry can be filed under: the "All
// Groups" row (by its place, not its text) files under "UnGroup" as its text does.
std::optional<EntryQueries::GroupRow> chosenRow(const EntryFields& fields)
{
    if (!fields.groupRow || fields.groupRow->name.Text() != fields.group ||
        fields.groupRow->fixed == EntryQueries::FixedGroup::AllGroups) {
        return std::nullopt;
    }
    return fields.groupRow;
}

// The value a save files the entry under: the chosen group list row's stored name (NULL and ''
// too), copied by the engine byte for byte, or the chooser's text. Refused (GroupGone) when
// that group is no longer in GroupTable; the write itself checks that again (guard), so a
// group gone meanwhile files nothing, under NULL least of all.
struct GroupValue {
    std::optional<Result> refusal;
    QString sql;    // an expression whose parameters are numbered from `first`
    QString guard;  // the condition that the group is still stored, with the same parameters
    SqlParams params;
};

std::optional<bool> groupStored(Database& db, const EntryFields& fields)
{
    if (const auto row = chosenRow(fields)) return EntryQueries::GroupStored(db, *row);
    return GroupKnown(db, fields.group);
}

Result groupGone(const EntryFields& fields, const QString& trimmed)
{
    Result result = failed(Outcome::GroupGone, trimmed);
    result.group = fields.group;
    return result;
}

GroupValue groupValue(Database& db, const EntryFields& fields, const QString& trimmed, int first)
{
    GroupValue value;
    if (const auto row = chosenRow(fields)) {
        value.sql = EntryQueries::StoredGroupName(*row, first);
        value.guard = EntryQueries::GroupStillStored(*row, first);
        value.params = EntryQueries::GroupParams(*row);
    } else {
        const QString text = StoredGroup(fields.group);
        value.sql = QStringLiteral("?%1").arg(first);
        value.guard =
            text == EntriesStore::UnGroup
                ? QStringLiteral("1")
                : QStringLiteral("EXISTS (SELECT 1 FROM GroupTable WHERE GroupName = ?%1)")
                      .arg(first);
        value.params = SqlParams{text};
    }
    const std::optional<bool> known = groupStored(db, fields);
    if (!known) {
        value.refusal = failed(Outcome::DatabaseError, trimmed);
    } else if (!*known) {
        value.refusal = groupGone(fields, trimmed);
    }
    return value;
}

// The loaded entry's row as read now is gone, or no longer carries the loaded name as stored.
bool isGone(const StoredEntry& current, const StoredEntry& loaded)
{
    return !current.Loaded() || current.Value(StoredEntry::Name) != loaded.Value(StoredEntry::Name);
}

// Why the row as read now cannot take a change of `changed` made against `loaded`: gone or
// renamed (EntryGone), or a column to be written holds another value (ChangedElsewhere, with
// the row as it is now). nullopt: the row is as loaded.
std::optional<Result> changedSinceLoaded(std::optional<StoredEntry> current,
                                         const StoredEntry& loaded, const std::vector<int>& changed,
                                         const QString& trimmed)
{
    if (!current) return failed(Outcome::DatabaseError, trimmed);
    if (isGone(*current, loaded)) return failed(Outcome::EntryGone, trimmed);
    for (int column : changed) {
        if (current->Value(column) != loaded.Value(column)) {
            Result refused = failed(Outcome::ChangedElsewhere, trimmed);
            refused.rowid = loaded.rowid();
            refused.stored = std::move(current);
            return refused;
        }
    }
    return std::nullopt;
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
    case Outcome::ChangedElsewhere:
        return QStringLiteral("The ") + itemWord + QStringLiteral(" '") +
               ShownText::Elided(trimmedName) +
               QStringLiteral(
                   "' was changed elsewhere since it was opened here, so nothing was saved. "
                   "What you changed stays in the fields; the other fields now show what is "
                   "stored. Save again to store your changes over it.");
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

const QString& EntryFields::Text(int column) const
{
    // In StoredEntry's column order.
    static constexpr std::array<QString EntryFields::*, StoredEntry::ColumnCount> Members{
        &EntryFields::name,     &EntryFields::group, &EntryFields::username, &EntryFields::accNum,
        &EntryFields::password, &EntryFields::url,   &EntryFields::comment,  &EntryFields::note};
    return this->*Members[static_cast<size_t>(column)];
}

QString& EntryFields::Text(int column)
{
    return const_cast<QString&>(std::as_const(*this).Text(column));
}

std::vector<int> ChangedColumns(const EntryFields& shown, const EntryFields& fields)
{
    // Another group row, or a row where there was none, is another group even when the two
    // show the same text (NULL and '', bytes that are not UTF-8 beside U+FFFD, a BLOB beside a
    // text); a text alone (no row known on either side) is matched as text.
    const auto& was = shown.groupRow;
    const auto& now = fields.groupRow;
    const bool otherRow = was.has_value() != now.has_value() ||
                          (was && (was->rowid != now->rowid || !(was->name == now->name)));
    std::vector<int> changed;
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        if (fields.Text(column) != shown.Text(column) ||
            (column == StoredEntry::Group && otherRow)) {
            changed.push_back(column);
        }
    }
    return changed;
}

EntryFields TextsOf(const StoredEntry& loaded)
{
    EntryFields texts;
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        texts.Text(column) = loaded.Text(column);
    }
    return texts;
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

namespace {

// Adds a row: every column as typed, except the columns of `kept` that the person left alone
// (`typed` lists those they changed), which take the loaded value as stored, bound whole. A
// group left alone is the one the form showed: its row (`shownGroup`), still stored, or the
// entry's own value when no row showed it. The first entry of a store also adds the
// pseudo-groups.
Result addRow(Database& db, const EntryFields& fields, const StoredEntry* kept,
              const std::vector<int>& typed, const EntryFields* shown = nullptr)
{
    const auto asLoaded = [&](int column) {
        return kept != nullptr && std::find(typed.begin(), typed.end(), column) == typed.end();
    };
    const QString trimmed =
        TrimmedName(asLoaded(StoredEntry::Name) ? kept->Text(StoredEntry::Name) : fields.name);
    if (trimmed.isEmpty()) return failed(Outcome::BlankName, trimmed);
    const std::optional<bool> taken = NameTaken(db, trimmed);
    if (!taken) return failed(Outcome::DatabaseError, trimmed);
    if (*taken) return failed(Outcome::DuplicateName, trimmed);

    // ?1 is NuL; the columns follow in the order below, then the group's parameters.
    static constexpr std::array<int, 7> Columns{
        StoredEntry::Name,    StoredEntry::Username, StoredEntry::AccNum, StoredEntry::Password,
        StoredEntry::Comment, StoredEntry::Url,      StoredEntry::Note};
    SqlParams params{QStringLiteral("2")};
    QStringList names;
    QStringList values{QStringLiteral("?1")};
    for (const int column : Columns) {
        names << StoredEntry::ColumnName(column);
        values << QStringLiteral("?%1").arg(params.size() + 1);
        if (asLoaded(column)) {
            Q_ASSERT(kept->Value(column).Whole() ||
                     kept->Value(column).kind() == StoredValue::Kind::Null);
            params << kept->Value(column).Param();
        } else {
            params << fields.Text(column);
        }
    }
    GroupValue group;
    const int first = static_cast<int>(params.size()) + 1;
    const EntryFields& groupFrom =
        asLoaded(StoredEntry::Group) && shown != nullptr ? *shown : fields;
    if (asLoaded(StoredEntry::Group) && !(shown != nullptr && shown->groupRow)) {
        // A group no list row showed (not in GroupTable when loaded): kept as it was stored.
        group.sql = QStringLiteral("?%1").arg(first);
        group.guard = QStringLiteral("1");
        group.params = SqlParams{kept->Value(StoredEntry::Group).Param()};
    } else {
        // The group picked, or the one the form showed: refused if it went meanwhile.
        group = groupValue(db, groupFrom, trimmed, first);
        if (group.refusal) return *group.refusal;
    }
    atTheWrite();

    // The pseudo-groups are added when GroupTable lacks them, whatever the lists show.
    if (!EntriesStore::SeedGroups(db)) return failed(Outcome::DatabaseError, trimmed);
    if (!db.SQLExecute(QStringLiteral("INSERT INTO ListTable(NuL, ") +
                           names.join(QLatin1Char(',')) + QStringLiteral(", GroupName) SELECT ") +
                           values.join(QLatin1Char(',')) + QStringLiteral(", ") + group.sql +
                           QStringLiteral(" WHERE ") + group.guard,
                       params + group.params)) {
        return failed(Outcome::DatabaseError, trimmed);
    }
    const std::optional<qint64> inserted = EntryQueries::RowsChanged(db);
    if (!inserted) return failed(Outcome::DatabaseError, trimmed);
    if (*inserted != 1) {
        // The group went since it was checked: nothing of this is kept.
        db.Rollback();
        return groupGone(groupFrom, trimmed);
    }
    const qint64 rowid = lastInsertedRow(db);
    if (rowid < 0 || !db.Commit()) return failed(Outcome::DatabaseError, trimmed);
    Result result;
    result.trimmedName = trimmed;
    result.rowid = rowid;
    result.written = true;
    return result;
}

}  // namespace

Result SaveNew(Database& db, const EntryFields& fields) { return addRow(db, fields, nullptr, {}); }

Result SaveAsNew(Database& db, const StoredEntry& loaded, const EntryFields& shown,
                 const EntryFields& fields)
{
    if (!loaded.Loaded()) return SaveNew(db, fields);
    return addRow(db, fields, &loaded, ChangedColumns(shown, fields), &shown);
}

Result SaveEdit(Database& db, const StoredEntry& loaded, const EntryFields& fields)
{
    return SaveEdit(db, loaded, TextsOf(loaded), fields);
}

Result SaveEdit(Database& db, const StoredEntry& loaded, const EntryFields& shown,
                const EntryFields& fields)
{
    if (!loaded.Loaded()) return failed(Outcome::NoEntryChosen, {});
    const std::vector<int> changed = ChangedColumns(shown, fields);
    const auto changes = [&changed](int column) {
        return std::find(changed.begin(), changed.end(), column) != changed.end();
    };
    const bool renamed = changes(StoredEntry::Name);
    const QString trimmed = TrimmedName(renamed ? fields.name : loaded.Text(StoredEntry::Name));
    Result result;
    result.trimmedName = trimmed;
    result.rowid = loaded.rowid();
    // Nothing changed: nothing to write, and no rule to ask.
    if (changed.empty()) return result;
    if (renamed && trimmed.isEmpty()) return failed(Outcome::BlankName, trimmed);

    // The row is found by its rowid and must still carry the name it was loaded with, as
    // stored; each column to be written must still hold what was loaded.
    if (auto refused =
            changedSinceLoaded(StoredEntry::Read(db, loaded.rowid()), loaded, changed, trimmed)) {
        return *refused;
    }
    if (renamed) {
        const std::optional<bool> taken = NameTaken(db, trimmed, loaded.rowid());
        if (!taken) return failed(Outcome::DatabaseError, trimmed);
        if (*taken) return failed(Outcome::DuplicateName, trimmed);
    }

    // The same checks again, in the write's own conditions: the row may change in between.
    SqlParams params = EntryQueries::EntryParams(loaded.rowid(), loaded.Value(StoredEntry::Name));
    QStringList conditions{EntryQueries::EntryStillNamed(loaded.Value(StoredEntry::Name))};
    QStringList columns;
    bool movesGroup = false;
    for (int column : changed) {
        const QString name = StoredEntry::ColumnName(column);
        if (column == StoredEntry::Group) {
            GroupValue group = groupValue(db, fields, trimmed, static_cast<int>(params.size()) + 1);
            if (group.refusal) return *group.refusal;
            columns << name + QLatin1Char('=') + group.sql;
            conditions << group.guard;
            params << group.params;
            movesGroup = true;
        } else {
            params << fields.Text(column);
            columns << QStringLiteral("%1=?%2").arg(name).arg(params.size());
        }
    }
    for (int column : changed) {
        if (column == StoredEntry::Name) continue;  // already in the row's identity
        const StoredValue& was = loaded.Value(column);
        conditions << was.Condition(StoredEntry::ColumnName(column),
                                    static_cast<int>(params.size()) + 1);
        params << was.Params();
    }
    atTheWrite();
    if (!db.SQLExecute(QStringLiteral("UPDATE ListTable SET ") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                       params)) {
        return failed(Outcome::DatabaseError, trimmed);
    }
    const std::optional<qint64> rows = EntryQueries::RowsChanged(db);
    if (!rows) return failed(Outcome::DatabaseError, trimmed);
    if (*rows != 1) {
        // Checked a moment ago, so changed in between: nothing of this is kept, and the store
        // as it is now says why.
        db.Rollback();
        if (movesGroup) {
            const std::optional<bool> known = groupStored(db, fields);
            if (!known) return failed(Outcome::DatabaseError, trimmed);
            if (!*known) return groupGone(fields, trimmed);
        }
        std::optional<StoredEntry> now = StoredEntry::Read(db, loaded.rowid());
        if (!now) return failed(Outcome::DatabaseError, trimmed);
        if (isGone(*now, loaded)) return failed(Outcome::EntryGone, trimmed);
        // Still there under its name: changed meanwhile, even if back to what was loaded.
        Result refused = failed(Outcome::ChangedElsewhere, trimmed);
        refused.rowid = loaded.rowid();
        refused.stored = std::move(now);
        return refused;
    }
    if (!db.Commit()) return failed(Outcome::DatabaseError, trimmed);
    result.written = true;
    return result;
}

namespace Seam {

void SetBeforeWrite(std::function<void()> hook) { beforeWrite() = std::move(hook); }

}  // namespace Seam

}  // namespace EntrySaveRules
