#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "export/ExportWriter.h"

// Reads an export file back: one record per line, fields split at the separator, a field that
// starts with a double quote runs to its closing quote (a doubled quote is one quote) and may
// hold separators and line breaks. With an empty separator a line is one field.
inline std::vector<QStringList> ReadExport(const QByteArray& file, const QByteArray& separator)
{
    const QByteArray& end = ExportWriter::LineEnd;
    std::vector<QStringList> records;
    qsizetype pos = 0;
    while (pos < file.size()) {
        QStringList fields;
        for (;;) {
            QByteArray value;
            if (pos < file.size() && file[pos] == '"') {
                for (++pos;; ++pos) {
                    if (pos >= file.size()) {
                        ADD_FAILURE() << "a quoted value runs to the end of the file";
                        return records;
                    }
                    if (file[pos] == '"') {
                        if (pos + 1 < file.size() && file[pos + 1] == '"') {
                            ++pos;
                        } else {
                            ++pos;
                            break;
                        }
                    }
                    value += file[pos];
                }
            } else {
                qsizetype stop = file.indexOf(end, pos);
                if (stop < 0) stop = file.size();
                if (!separator.isEmpty()) {
                    const qsizetype next = file.indexOf(separator, pos);
                    if (next >= 0 && next < stop) stop = next;
                }
                value = file.mid(pos, stop - pos);
                pos = stop;
            }
            fields << QString::fromUtf8(value);
            if (!separator.isEmpty() && QByteArrayView(file).sliced(pos).startsWith(separator)) {
                pos += separator.size();
                continue;
            }
            if (QByteArrayView(file).sliced(pos).startsWith(end)) {
                pos += end.size();
                break;
            }
            ADD_FAILURE() << "no separator or line end after a value at byte " << pos;
            return records;
        }
        records.push_back(fields);
    }
    return records;
}
