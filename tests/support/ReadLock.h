#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

// Another connection that keeps a read transaction open on a store file, so that a commit there
// cannot take the file and fails with SQLITE_BUSY. Released when it goes out of scope.
class ReadLock {
public:
    explicit ReadLock(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK) {
            m_held = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr,
                                  nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~ReadLock()
    {
        if (m_held) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};
