#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/AtomicFile.h"
#include "core/FilePlace.h"
#include "core/HeldFolder.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
class RecordSet;
class SqlStatement;
namespace StoreCipher {
class StoreKey;
enum class Status;
}  // namespace StoreCipher

// The current row of a streamed select; valid only inside the callback. NULL reads as empty.
class RowView {
public:
    int Count() const;
    QString Text(int column) const;
    QByteArrayView Bytes(int column) const;
    // The value's bytes as the store holds them: a TEXT in the store's text encoding (UTF-16 in
    // a UTF-16 store), a BLOB as it is. Read it before Bytes or Text, which may convert it.
    QByteArrayView Raw(int column) const;
    double Real(int column) const;
    qint64 Int64(int column) const;
    // The value's storage class, read before any conversion: SQLITE_INTEGER, SQLITE_FLOAT,
    // SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int Type(int column) const;
    // A copy of the value as the store holds it, whole (class, bytes and text encoding), which
    // a statement binds as it is (SqlParam::Value). Take it before Bytes or Text convert it.
    std::shared_ptr<sqlite3_value> Value(int column) const;

private:
    friend class Database;
    explicit RowView(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* m_stmt;
};

// One bound value of a statement, of a chosen storage class. A text is bound as UTF-8 (the
// engine converts it to the store's text encoding); the other classes are bound as they are, so
// a value read from the store can be compared with what it holds, class and bytes. A value
// taken whole from the store (RowView::Value) is bound as it is, a text in its own encoding.
class SqlParam {
public:
    enum class Type { Null, Integer, Real, Text, Blob, Value };

    SqlParam(const QString& text) : m_type(Type::Text), m_bytes(text.toUtf8()) {}
    static SqlParam Null() { return SqlParam(Type::Null, {}); }
    static SqlParam Integer(qint64 value);
    static SqlParam Real(double value);
    // Bytes taken as they are: UTF-8 for a text (not checked), anything for a blob.
    static SqlParam Text(QByteArray utf8) { return SqlParam(Type::Text, std::move(utf8)); }
    static SqlParam Blob(QByteArray bytes) { return SqlParam(Type::Blob, std::move(bytes)); }
    static SqlParam Value(std::shared_ptr<const sqlite3_value> value);

    Type type() const { return m_type; }
    const QByteArray& bytes() const { return m_bytes; }  // Integer and Real: the value's bytes
    const sqlite3_value* value() const { return m_value.get(); }

private:
    SqlParam(Type type, QByteArray bytes) : m_type(type), m_bytes(std::move(bytes)) {}

    Type m_type;
    QByteArray m_bytes;
    std::shared_ptr<const sqlite3_value> m_value;
};

// The values of a statement's parameters, ?1 first. Texts convert implicitly, so a list of
// texts serves as ever.
class SqlParams : public QList<SqlParam> {
public:
    using QList<SqlParam>::QList;
    SqlParams() = default;
    SqlParams(const QList<SqlParam>& params) : QList<SqlParam>(params) {}
    SqlParams(const QStringList& texts);
};

// Column-to-value record for InsertRecord. Setting a column again replaces its value,
// so one record can serve several inserts.
class DatabaseRecord {
public:
    void Column(const QString& name, const QString& value);
    const std::vector<std::pair<QString, QString>>& columns() const { return m_columns; }

private:
    std::vector<std::pair<QString, QString>> m_columns;
};

// One store file of the embedded SQL engine.
//
// Changes are pending until Commit: the first write opens a transaction and Commit or
// Rollback ends it. Every operation sets Error/ErrorCode/ErrorMessage to its own outcome
// (SQLite's extended code and message). User values reach the engine only as bound
// parameters. The file is never created, truncated or overwritten by Connect.
//
// Sealed mode (while a master password is set): the store lives in memory and the file holds
// it sealed under a key (core/StoreCipher.h). Commit then writes the whole sealed image anew
// through an atomic replace; nothing in clear reaches the disk. A failed write is reported like
// a failed commit, and the store in memory goes back to what the file holds. Should that fail
// too, the store refuses every later write (Diverged): the next commit would otherwise write the
// changes that were reported as not saved.
class Database {
public:
    explicit Database(QString file = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void SetDatabaseFile(const QString& file)
    {
        m_file = file;
        m_place.reset();
    }
    const QString& DatabaseFile() const { return m_file; }
    // Where the file lay, its links followed, when this store last opened it or wrote it whole
    // (a sealed store's write replaces the file by a new one); kept after Close. The program
    // knows its stores by this, not by the name, which a rename of the folder takes elsewhere.
    const std::optional<FilePlace>& Place() const { return m_place; }

    // The folder the file must be in: the data folder the running copy holds. The file is found
    // by name, so making it, a transaction's first write, a commit and a rewrite each first
    // check that the folder's name still leads there, and refuse otherwise
    // (SQLITE_READONLY_DBMOVED, HeldFolder::MovedMessage): nothing is written, in the folder
    // held or in one made meanwhile at its name. None (the default): no check.
    void HoldFolder(std::optional<HeldFolder> folder) { m_held = std::move(folder); }
    // Whether the folder held is still at its name (true when none is held); sets the error
    // when not.
    bool FolderHeld();

    // Creates the file (readable and writable by the owner only) and connects.
    // Fails when the file exists already.
    bool CreateDatabaseFile();
    // Opens an existing file and checks that it really is a database of the engine.
    bool Connect();
    bool IsConnected() const { return m_db != nullptr; }

    // Runs a statement that returns no rows; it counts as a write.
    bool SQLExecute(const QString& sql, const SqlParams& params = {});
    // Reads every matching row at once. Returns nullptr on failure (Error() is then set).
    std::unique_ptr<RecordSet> SQLSelect(const QString& sql, const SqlParams& params = {});
    bool InsertRecord(const QString& table, const DatabaseRecord& record);
    // Streams the rows of a select to onRow without building a record set: the fast path for
    // filling large lists.
    bool ForEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RowView& row)>& onRow);

    bool Commit();
    bool Rollback();
    void Close();

    // Opens the sealed file with the key (DatabaseSealed.cpp). On failure the file is left
    // untouched and status (when given) says why: a wrong key, a damaged file, ...
    bool ConnectSealed(std::unique_ptr<StoreCipher::StoreKey> key,
                       StoreCipher::Status* status = nullptr);
    bool IsSealed() const { return m_key != nullptr; }
    // Starts a store that has no file yet sealed under key, in memory: the first commit writes
    // the file, sealed. Fails when the file exists.
    bool CreateSealed(std::unique_ptr<StoreCipher::StoreKey> key);
    // Commits what is pending, then rewrites the file sealed under key, or as a plain database
    // file when key is nullptr, and works on in that mode. On success key holds the previous
    // key (nullptr when the store was plain); on failure nothing changed.
    bool Rekey(std::unique_ptr<StoreCipher::StoreKey>& key);
    // Moves a plain store with nothing pending into memory under key without writing the file:
    // the next commit that has changes writes it sealed. For a master password whose sealed
    // write (Rekey) failed: nothing of the store reaches the disk in clear any more. The error of
    // that failed write is kept for the report. On failure the store is closed.
    bool SealInMemory(std::unique_ptr<StoreCipher::StoreKey> key);

    bool Error() const { return m_errorCode != 0; }
    int ErrorCode() const { return m_errorCode; }
    QString ErrorMessage() const { return m_errorMessage; }
    // Forgets the last error once it has been reported, so that no later report repeats it.
    void ClearError() { setOk(); }
    bool InTransaction() const;
    // The last failure was the store being in use by another connection (SQLITE_BUSY).
    bool InUse() const;
    // A sealed write failed and so did the way back to the file: writes are refused until the
    // store is closed and opened again.
    bool Diverged() const { return m_diverged; }

    // The log files of the engine that lie beside the file (or beside the file its links name),
    // a link that leads nowhere included: the write-ahead log and its index ("-wal", "-shm"),
    // and with All the rollback journal ("-journal") too.
    enum class Logs { WriteAhead, All };
    static QStringList LogFilesBeside(const QString& file, Logs which = Logs::All);

    // Whether the store has the table, its name matched regardless of letter case as the
    // engine matches it; nullopt when its schema could not be read.
    std::optional<bool> TableExists(const QString& table);

    // The rowid as a select hands it to a record set for Edit/Update/DeleteRecord:
    // "SELECT " + SelectRowid + ", ... FROM table". Under its own alias, because a table with an
    // INTEGER PRIMARY KEY reports a plain "rowid" column under the key's name.
    static inline const QString RowidAlias = QStringLiteral("keyloft_rowid");
    static inline const QString SelectRowid = QStringLiteral("rowid AS keyloft_rowid");

private:
    friend class RecordSet;
    bool write(const QString& sql, const SqlParams& params);
    // A prepared statement with its values bound, or nullptr with the error set.
    std::unique_ptr<SqlStatement> prepare(const QString& sql, const SqlParams& params);
    // Ends a statement's steps: sets the outcome from the last step's code.
    bool finish(int rc);
    bool beginWrite();
    bool endTransaction(const char* sql);
    void setOk();
    void setEngineError(int code);
    void setError(int code, const QString& message);
    // A failed open: keeps the engine's error for rc, closes and answers false.
    bool failOpen(int rc);
    // Sealed mode (DatabaseSealed.cpp).
    bool openImage(unsigned char* image, size_t size, size_t capacity);
    bool writeSealed();
    // Writes the file whole: created when the store has none yet, else replaced.
    AtomicFile::Result writeWhole(const unsigned char* data, size_t size);
    bool revertToFile();
    void wipeImage();
    // Takes the write-ahead log of a plain file back into it and leaves rollback-journal form,
    // so that no log with entries in clear stays beside the file once it is sealed.
    bool takeLogIn();
    static QString divergedMessage();

    QString m_file;
    std::optional<FilePlace> m_place;
    std::optional<HeldFolder> m_held;
    sqlite3* m_db = nullptr;
    std::unique_ptr<StoreCipher::StoreKey> m_key;
    bool m_diverged = false;
    // Started by CreateSealed and not yet written: its first write never replaces a file.
    bool m_unwritten = false;
    int m_errorCode = 0;
    QString m_errorMessage = QStringLiteral("not an error");
};

// A forward-reading set of rows, read whole when it is made: rows inserted while it is
// walked are not met. Edit/Update and DeleteRecord need the select to name one table and
// to return its rowid as Database::SelectRowid; they act on the current row by that rowid.
class RecordSet {
public:
    // EOF is a macro of <cstdio>, hence the spelling.
    bool Eof() const { return m_current >= m_rows.size(); }
    // The current row's value of the column, matched regardless of letter case; a NULL
    // value or an unknown column reads as the empty text.
    QString Field(const QString& column) const;
    void MoveNext()
    {
        if (!Eof()) ++m_current;
    }
    const QStringList& columns() const { return m_columns; }

    void Edit();
    void SetField(const QString& column, const QString& value);
    bool Update();
    bool DeleteRecord();
    void Close()
    {
        m_rows.clear();
        m_current = 0;
    }

private:
    friend class Database;
    RecordSet(Database* db, QString table, QStringList columns)
        : m_db(db), m_table(std::move(table)), m_columns(std::move(columns))
    {
    }
    int columnIndex(const QString& column) const;

    Database* m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowidColumn = -1;
    std::vector<QStringList> m_rows;
    size_t m_current = 0;
    QStringList m_edited;
    bool m_editing = false;
};
