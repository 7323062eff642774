#include "export/ExportWriter.h"

#include <sodium.h>

#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "core/Database.h"
#include "core/SecretText.h"

#ifdef Q_OS_WIN
const QByteArray ExportWriter::LineEnd = QByteArrayLiteral("\r\n");
#else
const QByteArray ExportWriter::LineEnd = QByteArrayLiteral("\n");
#endif

namespace {

// The lines are written in pieces of about this size.
constexpr qsizetype WriteChunk = qsizetype(64) << 10;
// More than a write's deepest frames take, the engine's included, in a build without
// optimisation too.
constexpr size_t StackUsed = size_t(256) << 10;

// A double quote, or a line break of any kind that Unicode names, in UTF-8: LF, VT, FF, CR,
// NEL (C2 85), LINE SEPARATOR (E2 80 A8) and PARAGRAPH SEPARATOR (E2 80 A9); and the file,
// group and record separators (1C-1E), where common readers (Python's str.splitlines) break
// lines too. Bytes that are not UTF-8 are looked at the same way: a needless pair of quotes
// costs nothing.
bool holdsQuoteOrLineBreak(QByteArrayView text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (bytes[i]) {
        case '"':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case 0x1C:
        case 0x1D:
        case 0x1E:
            return true;
        case 0xC2:
            if (i + 1 < size && bytes[i + 1] == 0x85) return true;
            break;
        case 0xE2:
            if (i + 2 < size && bytes[i + 1] == 0x80 &&
                (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace

ExportWriter::ExportWriter(Fields chosen, const QString& separator)
    : m_chosen(chosen), m_separator(separator.toUtf8())
{
    const qsizetype n = m_separator.size();
    const char* sep = m_separator.constData();
    m_border.assign(static_cast<size_t>(n) + 1, 0);
    for (qsizetype i = 1, k = 0; i < n; ++i) {
        while (k > 0 && sep[i] != sep[k]) k = m_border[static_cast<size_t>(k)];
        if (sep[i] == sep[k]) ++k;
        m_border[static_cast<size_t>(i) + 1] = k;
    }
    // The separator repeats itself after j bytes (sep[j..n) == sep[0..n-j)) exactly when n - j
    // is one of its borders; a value ending in its first j bytes then shows it j bytes early.
    m_endsEarly.assign(static_cast<size_t>(n), false);
    for (qsizetype b = n > 0 ? m_border[static_cast<size_t>(n)] : 0; b > 0;
         b = m_border[static_cast<size_t>(b)]) {
        m_endsEarly[static_cast<size_t>(n - b)] = true;
    }
    // A value ending in q bytes of the separator's start also ends in each border of them.
    for (qsizetype q = 1; q < n; ++q) {
        if (m_endsEarly[static_cast<size_t>(m_border[static_cast<size_t>(q)])]) {
            m_endsEarly[static_cast<size_t>(q)] = true;
        }
    }
}

bool ExportWriter::SeparatorUsable(const QString& separator)
{
    return !holdsQuoteOrLineBreak(separator.toUtf8());
}

// The first separator found after the value must be the one put there: the value may neither
// hold the separator nor end in a start of it that the separator continues.
bool ExportWriter::needsQuotes(QByteArrayView value) const
{
    if (holdsQuoteOrLineBreak(value)) return true;
    // One Knuth-Morris-Pratt pass: q is the longest end of the value read so far that starts
    // the separator; reaching the whole separator means the value holds it.
    const qsizetype n = m_separator.size();
    const char* sep = m_separator.constData();
    qsizetype q = 0;
    for (const char c : value) {
        while (q > 0 && sep[q] != c) q = m_border[static_cast<size_t>(q)];
        if (sep[q] == c && ++q == n) return true;
    }
    return m_endsEarly[static_cast<size_t>(q)];
}

void ExportWriter::appendQuoted(QByteArray& out, QByteArrayView value)
{
    out += '"';
    // Runs between quotes are copied whole; each quote is written twice.
    for (qsizetype from = 0;;) {
        const qsizetype quote = value.indexOf('"', from);
        if (quote < 0) {
            out.append(value.sliced(from));
            break;
        }
        out.append(value.sliced(from, quote + 1 - from));
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

void ExportWriter::AppendLine(QByteArray& out, const Values& values) const
{
    // The line holds entry values: room for the longest it can be is made first, the old buffer
    // overwritten, so that no append below moves the bytes and frees a copy unwiped.
    qsizetype longest = LineEnd.size() + 2;
    for (int k = 0; k < FieldCount; ++k) {
        if (!m_chosen[static_cast<size_t>(k)]) continue;
        longest += 2 * values[static_cast<size_t>(k)].size() + 2 + m_separator.size();
    }
    SecretText::Reserve(out, out.size() + longest);
    if (m_separator.isEmpty()) {
        const qsizetype start = out.size();
        for (int k = 0; k < FieldCount; ++k) {
            if (m_chosen[static_cast<size_t>(k)]) out.append(values[static_cast<size_t>(k)]);
        }
        const QByteArrayView line = QByteArrayView(out).sliced(start);
        if (holdsQuoteOrLineBreak(line)) {
            QByteArray plain = line.toByteArray();
            out.truncate(start);
            appendQuoted(out, plain);
            SecretText::Wipe(plain);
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
                                         const QString& path,
                                         const ExportTarget::Guard& guard) const
{
    const Result result = write(db, group, path, guard);
    // The frames below this one (the engine's, the line building's) held values as they went
    // and are left as they were when they returned.
    sodium_stackzero(StackUsed);
    return result;
}

ExportWriter::Result ExportWriter::write(Database& db,
                                         const std::optional<EntryQueries::GroupRow>& group,
                                         const QString& path,
                                         const ExportTarget::Guard& guard) const
{
    Result result;
    const bool wholeStore = !group || group->fixed == EntryQueries::FixedGroup::AllGroups;
    if (!wholeStore) {
        const std::optional<bool> stored = EntryQueries::GroupStored(db, *group);
        if (!stored || !*stored) {
            result.outcome = stored ? Outcome::GroupGone : Outcome::ReadFailed;
            return result;
        }
    }

    const ExportTarget::Verdict target = guard.Check(path);
    switch (target.kind) {
    case ExportTarget::Verdict::Kind::Allowed:
        break;
    case ExportTarget::Verdict::Kind::ProgramFile:
        result.outcome = Outcome::ProgramFile;
        return result;
    case ExportTarget::Verdict::Kind::Unresolvable:
        result.outcome = Outcome::Unresolvable;
        result.error = QString::fromLocal8Bit(std::strerror(target.error));
        return result;
    case ExportTarget::Verdict::Kind::NoFolder:
        result.outcome = Outcome::NotCreated;
        result.error = QString::fromLocal8Bit(std::strerror(target.error));
        return result;
    }

    // Written beside the target and renamed over it only once every line is in: a failure
    // leaves an earlier file as it was. The checked place has no links left to follow, so the
    // write lands exactly where the guard looked.
    QSaveFile file(target.path);
    // Unbuffered: the file's own write buffer would be freed with the lines in it as they are.
    // The lines are gathered in a buffer of this writer's, overwritten before it goes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        result.outcome = Outcome::NotCreated;
        result.error = file.errorString();
        return result;
    }

    QString sql = QStringLiteral(
        "SELECT Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp FROM ListTable");
    SqlParams params;
    if (!wholeStore) {
        // The entries filed under the group's stored name, whatever bytes it holds.
        sql += QStringLiteral(" WHERE ") + EntryQueries::InListedGroup(*group);
        params = EntryQueries::GroupParams(*group);
    }
    sql += QStringLiteral(" ORDER BY rowid");

    QByteArray lines;
    SecretText::Reserve(lines, WriteChunk);
    bool writeFailed = false;
    // Writes what was gathered and overwrites it; the buffer is kept for the next lines.
    const auto flush = [&file, &lines, &writeFailed] {
        if (!writeFailed && file.write(lines) != lines.size()) writeFailed = true;
        sodium_memzero(lines.data(), static_cast<size_t>(lines.size()));
        lines.resize(0);
    };
    const bool read = db.ForEachRow(sql, params, [&](const RowView& row) {
        if (writeFailed) return;
        Values values;
        for (int k = 0; k < FieldCount; ++k) values[static_cast<size_t>(k)] = row.Bytes(k);
        AppendLine(lines, values);
        ++result.lines;
        if (lines.size() >= WriteChunk) flush();
    });
    flush();
    SecretText::Wipe(lines);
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
