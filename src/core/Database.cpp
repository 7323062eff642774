/*
 * Runs SQL on one SQLite store and hands rows out either streamed to a callback or as a RecordSet
 * read whole. A read goes from prepare through sqlite3_step to finish, which turns the last step's
 * code into the stored error state. Writes from SQLExecute, InsertRecord or a RecordSet pass
 * through write, whose beginWrite opens a transaction that lasts until Commit, Rollback or Close.
 * A connection must be open first: without one, prepare and beginWrite refuse with SQLITE_MISUSE.
 * For a sealed store, Commit goes on to write the whole image after the engine's own commit.
 */
#include "core/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/DatabaseMemory.h"
#include "core/StoreCipher.h"

namespace {

// Before main, so that no use of the engine anywhere in a program of ours (tests and benchmarks
// too) comes before its allocator is in place.
[[maybe_unused]] const bool engineMemoryReady = DatabaseMemory::Ready();

// Table and column names cannot be bound as parameters, so they are quoted into the SQL text.
// Inner quotes are doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// Owns one prepared statement; finalized when it goes out of scope.
class SqlStatement {
public:
    // A constructor cannot return the prepare code, so it is kept for prepareResult, which must be
    // checked before get or bind. After a failed prepare m_stmt is null, which sqlite3_finalize
    // accepts. Only the first statement in sql is compiled.
    SqlStatement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt,
                                  nullptr);
    }
    ~SqlStatement() { sqlite3_finalize(m_stmt); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    int prepareResult() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }

    // Parameters count from 1 in the engine, hence i + 1. Binding stops at the first failure: one
    // value too many gives SQLITE_RANGE, while a parameter left without a value reads as NULL.
    int bind(const SqlParams& params)
    {
        for (int i = 0; i < params.size(); ++i) {
            const int rc = bindOne(i + 1, params[i]);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

private:
    int bindOne(int index, const SqlParam& param)
    {
        // constData() is never a null pointer, so an empty value binds as empty, not as NULL.
        const QByteArray& bytes = param.bytes();
        switch (param.type()) {
        case SqlParam::Type::Null:
            return sqlite3_bind_null(m_stmt, index);
        case SqlParam::Type::Integer: {
            qint64 value = 0;
            // The byte array holds the number's in-memory form, as SqlParam::Integer put it there;
            // memcpy reads it back without alignment or aliasing trouble.
            std::memcpy(&value, bytes.constData(), sizeof value);
            return sqlite3_bind_int64(m_stmt, index, value);
        }
        case SqlParam::Type::Real: {
            double value = 0;
            std::memcpy(&value, bytes.constData(), sizeof value);
            return sqlite3_bind_double(m_stmt, index, value);
        }
        case SqlParam::Type::Text:
            // SQLITE_TRANSIENT makes the engine take its own copy, so the parameter list may be
            // gone by the time the statement is stepped.
            return sqlite3_bind_text(m_stmt, index, bytes.constData(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        case SqlParam::Type::Value:
            return sqlite3_bind_value(m_stmt, index, param.value());
        case SqlParam::Type::Blob:
            return sqlite3_bind_blob(m_stmt, index, bytes.constData(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        return SQLITE_MISUSE;
    }

    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

namespace {

QString columnText(sqlite3_stmt* stmt, int column)
{
    // The text must be fetched before its length: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then reports the converted size. Using that length keeps embedded NUL
    // characters.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

}  // namespace

SqlParam SqlParam::Integer(qint64 value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof value);
    return SqlParam(Type::Integer, std::move(bytes));
}

SqlParam SqlParam::Real(double value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof value);
    return SqlParam(Type::Real, std::move(bytes));
}

SqlParam SqlParam::Value(std::shared_ptr<const sqlite3_value> value)
{
    // A null pointer becomes a Null parameter, so a parameter of type Value carries a real value.
    if (value == nullptr) return Null();
    SqlParam param(Type::Value, {});
    param.m_value = std::move(value);
    return param;
}

SqlParams::SqlParams(const QStringList& texts)
{
    reserve(texts.size());
    for (const QString& text : texts) append(SqlParam(text));
}

// Names match regardless of letter case, and the first spelling and position stay: setting "Name"
// to a and then "NAME" to b leaves one column, "Name", holding b.
void DatabaseRecord::Column(const QString& name, const QString& value)
{
    for (auto& [column, current] : m_columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0) {
            current = value;
            return;
        }
    }
    m_columns.emplace_back(name, value);
}

// Initialisation order between source files is not fixed, so a static Database elsewhere could be
// built before engineMemoryReady; asking again here covers that case.
Database::Database(QString file) : m_file(std::move(file)) { DatabaseMemory::Ready(); }

Database::~Database() { Close(); }

void Database::setOk()
{
    m_errorCode = SQLITE_OK;
    m_errorMessage = QString::fromUtf8(sqlite3_errstr(SQLITE_OK));
}

void Database::setError(int code, const QString& message)
{
    m_errorCode = code;
    m_errorMessage = message;
}

// Prefers the connection's extended code and message, so it must run before the connection is
// closed or used again. The plain code serves when there is no connection or when the connection
// itself recorded no error.
void Database::setEngineError(int code)
{
    if (m_db != nullptr) {
        setError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
        if (m_errorCode == 0) setError(code, QString::fromUtf8(sqlite3_errstr(code)));
    } else {
        setError(code, QString::fromUtf8(sqlite3_errstr(code)));
    }
}

// A passed check leaves the last error as it was; only a failed one sets it.
bool Database::FolderHeld()
{
    if (!m_held || m_held->AtItsName()) return true;
    setError(SQLITE_READONLY_DBMOVED, m_held->MovedMessage());
    return false;
}

// The file has to be made here because Connect opens without SQLITE_OPEN_CREATE. An empty file
// counts as a valid, empty database, so the schema check in Connect passes on it.
bool Database::CreateDatabaseFile()
{
    Close();
    if (!FolderHeld()) return false;
    const QByteArray path = QFile::encodeName(m_file);
    // O_EXCL: an existing file is never truncated or taken over.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    if (!Connect()) {
        ::unlink(path.constData());  // the empty file is ours; leave nothing behind
        return false;
    }
    return true;
}

bool Database::Connect()
{
    Close();
    const QByteArray path = QFile::encodeName(m_file);
    sqlite3* db = nullptr;
    // One connection is only ever used by the thread that opened it: no per-call locking.
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The engine usually hands out a handle even when opening fails; storing it first lets
    // setEngineError read its message and Close release it.
    m_db = db;
    if (rc != SQLITE_OK) {
        setEngineError(rc);
        Close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Reading the schema is what tells a database of the engine from any other file.
    SqlStatement check(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    int step = check.prepareResult();
    if (step == SQLITE_OK) step = sqlite3_step(check.get());
    // One test covers a failed prepare and a failed step. The check statement is still alive when
    // failOpen closes the connection; sqlite3_close_v2 allows that and frees the connection once
    // the statement is finalized.
    if (step != SQLITE_ROW) return failOpen(step);
    // Reads go straight to the mapped file instead of one system call per page: a search or a
    // group choice scans the whole table.
    sqlite3_exec(m_db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    m_place = FilePlace::Of(m_file);
    setOk();
    return true;
}

bool Database::failOpen(int rc)
{
    setEngineError(rc);
    const int code = m_errorCode;
    const QString message = m_errorMessage;
    Close();
    setError(code, message);
    return false;
}

// May be called on a closed store. Dropping the key also ends sealed mode, since IsSealed looks
// only at m_key.
void Database::Close()
{
    if (m_db != nullptr) {
        // Pending changes are discarded: only Commit makes them permanent.
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        wipeImage();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_key.reset();
    m_diverged = false;
    m_unwritten = false;
}

// The engine switches autocommit off at BEGIN and on again when the transaction ends, including
// when it rolls back by itself after a serious error.
bool Database::InTransaction() const { return m_db != nullptr && !sqlite3_get_autocommit(m_db); }

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool Database::InUse() const { return (m_errorCode & 0xff) == SQLITE_BUSY; }

std::optional<bool> Database::TableExists(const QString& table)
{
    auto rs = SQLSelect(
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
        {table});
    if (!rs) return std::nullopt;
    return !rs->Eof();
}

bool Database::beginWrite()
{
    if (m_db == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    if (m_diverged) {
        setError(SQLITE_READONLY, divergedMessage());
        return false;
    }
    // Within an open transaction the folder is not checked again until Commit.
    if (!sqlite3_get_autocommit(m_db)) return true;
    // The engine makes the rollback journal by name at the transaction's first write.
    if (!FolderHeld()) return false;
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setEngineError(rc);
        return false;
    }
    return true;
}

std::unique_ptr<SqlStatement> Database::prepare(const QString& sql, const SqlParams& params)
{
    if (m_db == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return nullptr;
    }
    auto stmt = std::make_unique<SqlStatement>(m_db, sql);
    int rc = stmt->prepareResult();
    if (rc == SQLITE_OK) rc = stmt->bind(params);
    if (rc != SQLITE_OK) {
        setEngineError(rc);
        return nullptr;
    }
    return stmt;
}

bool Database::finish(int rc)
{
    if (rc != SQLITE_DONE) {
        setEngineError(rc);
        return false;
    }
    setOk();
    return true;
}

// The transaction is opened before the SQL is compiled, so a statement that fails to prepare or
// run can leave it pending; the caller ends it with Rollback.
bool Database::write(const QString& sql, const SqlParams& params)
{
    if (!beginWrite()) return false;
    const auto stmt = prepare(sql, params);
    if (!stmt) return false;
    int rc = SQLITE_DONE;
    // Rows that a statement returns anyway, as with a RETURNING clause, are stepped over so that
    // it runs to its end.
    do {
        rc = sqlite3_step(stmt->get());
    } while (rc == SQLITE_ROW);
    return finish(rc);
}

// Since the statement runs inside a transaction, one that the engine refuses there, such as
// VACUUM, fails.
bool Database::SQLExecute(const QString& sql, const SqlParams& params)
{
    return write(sql, params);
}

std::unique_ptr<RecordSet> Database::SQLSelect(const QString& sql, const SqlParams& params)
{
    const auto prepared = prepare(sql, params);
    if (!prepared) return nullptr;
    SqlStatement& stmt = *prepared;
    int rc = SQLITE_OK;
    const int count = sqlite3_column_count(stmt.get());
    QStringList columns;
    QString table;
    bool oneTable = count > 0;
    for (int i = 0; i < count; ++i) {
        columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        const char* origin = sqlite3_column_table_name(stmt.get(), i);
        const QString name = origin != nullptr ? QString::fromUtf8(origin) : QString();
        // A column that is an expression has no origin table. "SELECT keyloft_rowid alias, name"
        // from one table keeps that table's name; adding count(*) or a column of a second table
        // clears it, and Update and DeleteRecord then refuse.
        if (name.isEmpty() || (!table.isEmpty() && name != table)) oneTable = false;
        if (table.isEmpty()) table = name;
    }
    // The set keeps a bare pointer to this Database, which must outlive any Update or DeleteRecord
    // on it.
    std::unique_ptr<RecordSet> set(new RecordSet(this, oneTable ? table : QString(), columns));
    for (int i = 0; i < count; ++i) {
        if (columns[i].compare(RowidAlias, Qt::CaseInsensitive) == 0) {
            set->m_rowidColumn = i;
            break;
        }
    }
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) row << columnText(stmt.get(), i);
        set->m_rows.push_back(std::move(row));
    }
    // A step that fails midway discards the rows already read, so a caller never takes part of a
    // result for the whole.
    if (!finish(rc)) return nullptr;
    return set;
}

int RowView::Count() const { return sqlite3_column_count(m_stmt); }

QString RowView::Text(int column) const { return columnText(m_stmt, column); }

// The view points into the engine's memory: the next step, or another read that converts this
// column, makes it invalid. Copy what must last.
QByteArrayView RowView::Bytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (text == nullptr) return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView RowView::Raw(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    // The engine also returns a null pointer for a zero-length BLOB, so it reads like NULL here;
    // Type tells them apart.
    if (bytes == nullptr) return {};
    return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
}

double RowView::Real(int column) const { return sqlite3_column_double(m_stmt, column); }

// The engine converts as needed, and a NULL reads as 0.
qint64 RowView::Int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

int RowView::Type(int column) const { return sqlite3_column_type(m_stmt, column); }

std::shared_ptr<sqlite3_value> RowView::Value(int column) const
{
    // The copy is the engine's own memory: freed through its allocator, which overwrites it.
    sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(m_stmt, column));
    // No copy would bind as NULL: a write must never put that in the value's place.
    if (copy == nullptr) throw std::bad_alloc();
    return {copy, sqlite3_value_free};
}

// Each row is read only as the callback gets it, so memory does not grow with the result. The
// closing finish overwrites any error that operations inside onRow left on this Database.
bool Database::ForEachRow(const QString& sql, const SqlParams& params,
                          const std::function<void(const RowView& row)>& onRow)
{
    const auto stmt = prepare(sql, params);
    if (!stmt) return false;
    const RowView row(stmt->get());
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) onRow(row);
    return finish(rc);
}

bool Database::InsertRecord(const QString& table, const DatabaseRecord& record)
{
    QStringList names;
    QStringList marks;
    QStringList values;
    for (const auto& [column, value] : record.columns()) {
        names << quoteIdentifier(column);
        marks << QStringLiteral("?");
        values << value;
    }
    // For columns a and b of table t this gives INSERT INTO "t"("a","b") VALUES(?,?). All three
    // parts go into one arg call, so a "%1" inside a name is not taken for a placeholder.
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    return write(sql, values);
}

bool Database::endTransaction(const char* sql)
{
    if (m_db == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    // With nothing pending this succeeds without touching the engine. A COMMIT refused as busy
    // leaves the transaction open, so it can be tried again or rolled back.
    if (!sqlite3_get_autocommit(m_db)) {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            setEngineError(rc);
            return false;
        }
    }
    setOk();
    return true;
}

bool Database::Commit()
{
    // Must be read before endTransaction, which clears the state it reports. A sealed store with
    // nothing pending is therefore not written again.
    const bool pending = InTransaction();
    // Refused while still pending, so that the caller's rollback takes it back.
    if (pending && !FolderHeld()) return false;
    if (!endTransaction("COMMIT")) return false;
    return !pending || !IsSealed() || writeSealed();
}

// Does not check the held folder, so changes can still be taken back after Commit refused because
// the folder moved.
bool Database::Rollback() { return endTransaction("ROLLBACK"); }

int RecordSet::columnIndex(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString RecordSet::Field(const QString& column) const
{
    const int index = columnIndex(column);
    if (Eof() || index < 0) return {};
    return m_rows[m_current][index];
}

// Works on a copy of the row: Field goes on showing the old values until Update succeeds, and a
// second Edit drops what was set.
void RecordSet::Edit()
{
    if (Eof()) return;
    m_edited = m_rows[m_current];
    m_editing = true;
}

// Ignored without an error when Edit has not been called, the column is unknown or it is the
// rowid, which Update needs to find the row.
void RecordSet::SetField(const QString& column, const QString& value)
{
    const int index = columnIndex(column);
    if (m_editing && index >= 0 && index != m_rowidColumn) m_edited[index] = value;
}

// Writes back all selected columns but the rowid, as text, whether SetField changed them or not.
// The select must therefore return columns under their real names. The rowid comes from the
// current row, so MoveNext must not come between Edit and Update.
bool RecordSet::Update()
{
    if (!m_editing || Eof() || m_table.isEmpty() || m_rowidColumn < 0) {
        m_db->setError(SQLITE_MISUSE, QStringLiteral("The record set cannot be updated."));
        return false;
    }
    QStringList sets;
    QStringList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i == m_rowidColumn) continue;
        sets << quoteIdentifier(m_columns[i]) + QStringLiteral("=?");
        values << m_edited[i];
    }
    // Bound as text, yet it matches: the rowid has integer affinity, so the engine compares "42"
    // as 42.
    values << m_rows[m_current][m_rowidColumn];
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                            .arg(quoteIdentifier(m_table), sets.join(QLatin1Char(',')));
    if (!m_db->write(sql, values)) return false;
    // Reached only after a successful write; on failure the edit stays open with its values, and
    // Update can be called again.
    m_rows[m_current] = m_edited;
    m_editing = false;
    return true;
}

// The row is deleted in the store only: it stays in this set and Field still reads it until the
// caller moves on.
bool RecordSet::DeleteRecord()
{
    if (Eof() || m_table.isEmpty() || m_rowidColumn < 0) {
        m_db->setError(SQLITE_MISUSE, QStringLiteral("The record set cannot delete rows."));
        return false;
    }
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdentifier(m_table));
    return m_db->write(sql, {m_rows[m_current][m_rowidColumn]});
}
