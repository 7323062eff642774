#include "export/ExportWriter.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

#include "core/Database.h"
#include "core/EntriesStore.h"

#ifdef Q_OS_WIN
const QByteArray ExportWriter::LineEnd = QByteArrayLiteral("\r\n");
#else
const QByteArray ExportWriter::LineEnd = QByteArrayLiteral("\n");
#endif

namespace {

bool holdsQuoteOrLineBreak(QByteArrayView text)
{
    for (const char c : text) {
        if (c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
}

// The lengths j below the separator's own length at which it repeats itself (its periods):
// then a value ending in its first j bytes, followed by the separator, shows the separator j
// bytes early.
std::vector<qsizetype> periods(QByteArrayView separator)
{
    std::vector<qsizetype> found;
    for (qsizetype j = 1; j < separator.size(); ++j) {
        if (separator.sliced(j) == separator.first(separator.size() - j)) found.push_back(j);
    }
    return found;
}

// Whether GroupTable still holds the group, by its row and its name as the list held it (a
// name stored as NULL or as bytes that are not UTF-8 too); nullopt when the read failed.
std::optional<bool> groupStored(Database& db, const EntryQueries::GroupRow& group)
{
    bool found = false;
    if (!db.ForEachRow(QStringLiteral("SELECT 1 FROM GroupTable WHERE ") +
                           EntryQueries::GroupStillNamed(group),
                       EntryQueries::GroupParams(group),
                       [&found](const RowView&) { found = true; })) {
        return std::nullopt;
    }
    return found;
}

}  // namespace

ExportWriter::ExportWriter(Fields chosen, const QString& separator)
    : m_chosen(chosen), m_separator(separator.toUtf8()), m_periods(periods(m_separator))
{
}

bool ExportWriter::SeparatorUsable(const QString& separator)
{
    return !holdsQuoteOrLineBreak(separator.toUtf8());
}

bool ExportWriter::needsQuotes(QByteArrayView value) const
{
    if (holdsQuoteOrLineBreak(value) || value.contains(m_separator)) return true;
    // The first separator found after the value must be the one put there.
    for (const qsizetype j : m_periods) {
        if (value.endsWith(QByteArrayView(m_separator).first(j))) return true;
    }
    return false;
}

void ExportWriter::appendQuoted(QByteArray& out, QByteArrayView value)
{
    out += '"';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void ExportWriter::AppendLine(QByteArray& out, const Values& values) const
{
    if (m_separator.isEmpty()) {
        const qsizetype start = out.size();
        for (int k = 0; k < FieldCount; ++k) {
            if (m_chosen[static_cast<size_t>(k)]) out.append(values[static_cast<size_t>(k)]);
        }
        const QByteArrayView line = QByteArrayView(out).sliced(start);
        if (holdsQuoteOrLineBreak(line)) {
            const QByteArray plain = line.toByteArray();
            out.truncate(start);
            appendQuoted(out, plain);
        }
        out += LineEnd;
        return;
    }
    for (int k = 0; k < FieldCount; ++k) {
        if (!m_chosen[static_cast<size_t>(k)]) continue;
        if (k > 0) out += m_separator;
        const QByteArrayView value = values[static_cast<size_t>(k)];
        if (needsQuotes(value)) {
            appendQuoted(out, value);
        } else {
            out.append(value);
        }
    }
    out += LineEnd;
}

ExportWriter::Result ExportWriter::Write(Database& db,
                                         const std::optional<EntryQueries::GroupRow>& group,
                                         const QString& path) const
{
    Result result;
    const bool wholeStore =
        !group || QByteArrayView(group->name) == QByteArrayView(EntriesStore::AllGroups.toUtf8());
    if (!wholeStore) {
        const std::optional<bool> stored = groupStored(db, *group);
        if (!stored || !*stored) {
            result.outcome = stored ? Outcome::GroupGone : Outcome::ReadFailed;
            return result;
        }
    }

    // Written beside the target and renamed over it only once every line is in: a failure
    // leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        result.outcome = Outcome::NotCreated;
        result.error = file.errorString();
        return result;
    }

    QString sql = QStringLiteral(
        "SELECT Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp FROM ListTable");
    QStringList params;
    if (!wholeStore) {
        // The entries filed under the group's stored name, whatever bytes it holds.
        sql += QStringLiteral(" WHERE ") + EntryQueries::InListedGroup(*group);
        params = EntryQueries::GroupParams(*group);
    }
    sql += QStringLiteral(" ORDER BY rowid");

    QByteArray line;
    bool writeFailed = false;
    const bool read = db.ForEachRow(sql, params, [&](const RowView& row) {
        if (writeFailed) return;
        Values values;
        for (int k = 0; k < FieldCount; ++k) values[static_cast<size_t>(k)] = row.Bytes(k);
        line.clear();
        AppendLine(line, values);
        if (file.write(line) != line.size()) {
            writeFailed = true;
            return;
        }
        ++result.lines;
    });
    if (!read) {
        file.cancelWriting();
        result.outcome = Outcome::ReadFailed;
        return result;
    }
    if (writeFailed || !file.commit()) {
        result.outcome = Outcome::NotWritten;
        result.error = file.errorString();
        if (writeFailed) file.cancelWriting();
    }
    return result;
}
