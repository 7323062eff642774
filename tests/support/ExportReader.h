#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportWriter.h"

// What ReadExport found: the records, or why it gave up (records then nullopt). Tests assert
// on records before they use it, so a file the reader cannot follow fails the test cleanly.
struct ExportRead {
    std::optional<std::vector<QStringList>> records;
    std::string error;
};

// Every line break that Unicode names, and the file, group and record separators that common
// readers (Python's str.splitlines) break lines at too, in UTF-8. A reader that splits lines on
// any of them must still see one entry per line, so none may stand outside quotes but the line
// end itself.
inline bool HoldsAnyLineBreak(QByteArrayView text)
{
    static constexpr std::array<const char*, 10> Breaks{
        "\n",        "\r",           "\v",           "\f",           "\x1C",
        "\x1D",      "\x1E",         "\xC2\x85",     "\xE2\x80\xA8", "\xE2\x80\xA9"};
    for (const char* lineBreak : Breaks) {
        if (text.contains(QByteArrayView(lineBreak))) return true;
    }
    return false;
}

// Reads an export file back: one record per line, fields split at the separator, a field that
// starts with a double quote runs to its closing quote (a doubled quote is one quote) and may
// hold separators and line breaks. With an empty separator a line is one field. Gives up, with
// the reason, on a quoted value that never closes, a value followed by neither the separator
// nor the line end, and a line break of any kind inside a value written without quotes.
inline ExportRead ReadExport(const QByteArray& file, const QByteArray& separator)
{
    const QByteArrayView end = ExportWriter::LineEnd;
    const QByteArrayView bytes = file;
    std::vector<QStringList> records;
    qsizetype pos = 0;
    auto giveUp = [&pos](const char* why) {
        return ExportRead{std::nullopt, std::string(why) + " at byte " + std::to_string(pos)};
    };
    while (pos < bytes.size()) {
        QStringList fields;
        for (;;) {
            QByteArray value;
            if (pos < bytes.size() && bytes.at(pos) == '"') {
                for (++pos;; ++pos) {
                    if (pos >= bytes.size()) return giveUp("a quoted value runs to the end");
                    if (pos < bytes.size() && bytes.at(pos) == '"') {
                        if (pos + 1 >= bytes.size() || bytes.at(pos + 1) != '"') {
                            ++pos;
                            break;
                        }
                        ++pos;
                    }
                    value += bytes.at(pos);
                }
            } else {
                const QByteArrayView rest = bytes.sliced(pos);
                qsizetype stop = rest.indexOf(end);
                if (stop < 0) stop = rest.size();
                if (!separator.isEmpty()) {
                    const qsizetype next = rest.indexOf(separator);
                    if (next >= 0 && next < stop) stop = next;
                }
                if (HoldsAnyLineBreak(rest.first(stop))) {
                    return giveUp("a line break outside quotes");
                }
                value = rest.first(stop).toByteArray();
                pos += stop;
            }
            fields << QString::fromUtf8(value);
            const QByteArrayView rest = bytes.sliced(pos);
            if (!separator.isEmpty() && rest.startsWith(separator)) {
                pos += separator.size();
                continue;
            }
            if (rest.startsWith(end)) {
                pos += end.size();
                break;
            }
            return giveUp("no separator or line end after a value");
        }
        records.push_back(fields);
    }
    return {records, {}};
}
