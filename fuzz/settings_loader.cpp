// The settings loader over a hostile settings store. The input picks the shape of table
// Initial and then gives its rows: fields separated by NUL bytes, each field's first byte
// choosing its type ('n' NULL, 'i' integer, 'r' real, 'b' blob, anything else text, bytes as
// they come, valid UTF-8 or not).
#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Database.h"
#include "core/SettingsStore.h"
#include "security/MasterPassword.h"

namespace {

struct Shape {
    const char* schema;
    const char* rowsGoTo;  // the table the rows are inserted into; nullptr: none
    int columns;
};

constexpr std::array<Shape, 8> Shapes{{
    {"create table Initial(Name varchar, Value varchar)", "Initial", 2},
    {"create table Initial(Name, Value)", "Initial", 2},
    {"create table Initial(Value varchar, Name varchar)", "Initial", 2},
    {"create table Initial(Name varchar)", "Initial", 1},
    {"create table Initial(NAME varchar, value varchar, Extra blob)", "Initial", 3},
    {"create table Rows(Name, Value); create view Initial as select * from Rows", "Rows", 2},
    {"create table Initial(Name integer primary key, Value)", "Initial", 2},
    {"create table Other(Name, Value)", "Other", 2},
}};

const std::string& storeFile()
{
    static const std::string file = [] {
        char folder[] = "/tmp/keyloft-fuzz-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        return std::string(folder) + "/storage.kfs";
    }();
    return file;
}

void bindField(sqlite3_stmt* stmt, int index, const QByteArray& field)
{
    const QByteArray rest = field.mid(1);
    switch (field.isEmpty() ? 't' : field.at(0)) {
    case 'n':
        sqlite3_bind_null(stmt, index);
        break;
    case 'i':
        sqlite3_bind_int64(stmt, index, rest.toLongLong());
        break;
    case 'r':
        sqlite3_bind_double(stmt, index, rest.toDouble());
        break;
    case 'b':
        sqlite3_bind_blob(stmt, index, rest.constData(), static_cast<int>(rest.size()),
                          SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_text(stmt, index, field.constData(), static_cast<int>(field.size()),
                          SQLITE_TRANSIENT);
        break;
    }
}

// Writes the store; false when the engine refused (the input is then of no interest).
bool writeStore(const Shape& shape, const QList<QByteArray>& fields)
{
    ::unlink(storeFile().c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(storeFile().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr,
                           nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, shape.schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string insert = std::string("insert into ") + shape.rowsGoTo + " values(?";
    for (int i = 1; i < shape.columns; ++i) insert += ",?";
    insert += ")";
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
    for (qsizetype at = 0; ok && at + shape.columns <= fields.size(); at += shape.columns) {
        for (int column = 0; column < shape.columns; ++column) {
            bindField(stmt, column + 1, fields[at + column]);
        }
        sqlite3_step(stmt);  // a refused row (a duplicate key) is simply not there
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const Shape& shape = Shapes[data[0] % Shapes.size()];
    const QByteArray rows(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (!writeStore(shape, rows.split('\0'))) return 0;

    Database store(QString::fromStdString(storeFile()));
    if (!store.Connect()) return 0;
    AppSettings settings;
    if (SettingsStore::Load(store, settings)) {
        MasterPassword::IsMasterPasswordSet(settings.pwWin);
        if (MasterPassword::Classify(settings.pwWin) != MasterPassword::Form::Hash) {
            MasterPassword::CheckMasterPassword(settings.pwWin, settings.ProgramName);
        }
    }
    store.Close();
    return 0;
}
