#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/EntryQueries.h"
#include "export/ExportTarget.h"

class Database;

// Writes entries of the entries store to a text file: one line per entry, made of the chosen
// fields joined by a separator, in database order, with the platform's line end.
//
// Values are written as stored (UTF-8, no byte-order mark). A value that holds the separator,
// a double quote or a line break is written in double quotes with its quotes doubled, so that
// each line stays one entry and the file reads back exactly; other values are written
// unchanged. A line break is any that Unicode names (LF, CR, VT, FF, NEL, U+2028, U+2029) or
// that common readers split lines at (the separators 0x1C-0x1E), so a reader that splits on
// any of them still sees one entry per line. With an empty separator
// the values run together and nothing could split them, so the line as a whole is quoted by the
// same rule: a single chosen field still reads back.
//
// Every check is linear in the value's length, whatever the separator (a separator of a
// megabyte included).
class ExportWriter {
public:
    // Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp.
    static constexpr int FieldCount = 8;
    using Fields = std::array<bool, FieldCount>;
    using Values = std::array<QByteArrayView, FieldCount>;

    static const QByteArray LineEnd;

    ExportWriter(Fields chosen, const QString& separator);

    // A separator with a double quote or a line break (of any kind) could not be told apart
    // from a quoted value or a line end, so the file could not be read back.
    static bool SeparatorUsable(const QString& separator);

    // Appends one entry's export line, line end included.
    void AppendLine(QByteArray& out, const Values& values) const;

    enum class Outcome {
        Written,
        ProgramFile,   // the target is a file the guard keeps: nothing written
        Unresolvable,  // the target's path cannot be walked to its end: nothing written
        GroupGone,     // the group is no longer in the store: nothing written
        NotCreated,    // the file could not be opened for writing
        ReadFailed,    // the select failed: the store's error is set, no file written
        NotWritten,    // a write or the final rename failed: any earlier file is untouched
    };
    struct Result {
        Outcome outcome = Outcome::Written;
        qint64 lines = 0;
        QString error;  // the system's reason, for Unresolvable, NotCreated and NotWritten
    };

    // Writes the entries of a group (nullopt or the "All Groups" row: every entry) to path,
    // replacing the file there only when every line was written. The file is readable by its owner
    // only. The group is named by its row and its name as the group list held it. Right before the
    // write, the guard checks the place the write lands on, its links followed.
    Result Write(Database& db, const std::optional<EntryQueries::GroupRow>& group,
                 const QString& path, const ExportTarget::Guard& guard) const;

private:
    // Write's work; Write then overwrites the stack it used, which held the values as they went.
    [[gnu::noinline]] Result write(Database& db, const std::optional<EntryQueries::GroupRow>& group,
                                   const QString& path, const ExportTarget::Guard& guard) const;
    bool needsQuotes(QByteArrayView value) const;
    static void appendQuoted(QByteArray& out, QByteArrayView value);

    Fields m_chosen;
    QByteArray m_separator;
    // The separator's prefix function: for each length q of its start, the length of the
    // longest start that is also a proper end of those q bytes (Knuth-Morris-Pratt).
    std::vector<qsizetype> m_border;
    // Whether a value whose longest end matching the separator's start is q bytes long would,
    // followed by the separator, show the separator early: some end of those q bytes is
    // followed in the separator by the separator's own start.
    std::vector<bool> m_endsEarly;
};
