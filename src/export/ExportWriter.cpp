#include "export/ExportWriter.h"

#include <QFile>
#include <QSaveFile>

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

// True when a proper prefix of the separator is also its suffix: then a value ending in part
// of the separator, followed by the separator, shows the separator earlier than it was put.
bool hasBorder(QByteArrayView separator)
{
    for (qsizetype length = 1; length < separator.size(); ++length) {
        if (separator.first(length) == separator.last(length)) return true;
    }
    return false;
}

}  // namespace

ExportWriter::ExportWriter(Fields chosen, const QString& separator)
    : m_chosen(chosen), m_separator(separator.toUtf8()), m_separatorOverlaps(hasBorder(m_separator))
{
}

bool ExportWriter::SeparatorUsable(const QString& separator)
{
    return !holdsQuoteOrLineBreak(separator.toUtf8());
}

bool ExportWriter::needsQuotes(QByteArrayView value) const
{
    if (holdsQuoteOrLineBreak(value) || value.contains(m_separator)) return true;
    if (!m_separatorOverlaps || value.isEmpty()) return false;
    // Where the value ends and the separator begins: the first separator found must be the
    // one that follows the value.
    QByteArray seam = value.last(qMin(value.size(), m_separator.size() - 1)).toByteArray();
    const qsizetype valueEnd = seam.size();
    seam.append(m_separator);
    return seam.indexOf(m_separator) < valueEnd;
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

ExportWriter::Result ExportWriter::Write(Database& db, const std::optional<QString>& group,
                                         const QString& path) const
{
    Result result;
    const bool wholeStore = !group || *group == EntriesStore::AllGroups;
    if (!wholeStore) {
        bool found = false;
        if (!db.ForEachRow(QStringLiteral("SELECT 1 FROM GroupTable WHERE GroupName=? LIMIT 1"),
                           {*group}, [&found](const RowView&) { found = true; })) {
            result.outcome = Outcome::ReadFailed;
            return result;
        }
        if (!found) {
            result.outcome = Outcome::GroupGone;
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
        sql += QStringLiteral(" WHERE GroupName=?");
        params << *group;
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
