#pragma once

#include <QString>
#include <array>

class Database;

// The settings the program loads from the settings store, one text per key.
struct AppSettings {
    QString pwWin;
    QString CreatedDate;
    QString Version;
    QString ProgramName;
    QString ItemGroup;
    QString ItemName;
    QString Slogan;
    QString VerInstall;
    QString PosisiLock;
};

// The settings store: table Initial of name and value rows.
namespace SettingsStore {

inline const QString FileName = QStringLiteral("storage.kfs");
inline const QString InitialTableStatement =
    QStringLiteral("create table Initial(Name varchar, Value varchar)");

struct InitialRow {
    const char* name;
    const char* value;
};

// The rows of a new store, in this order.
inline constexpr std::array<InitialRow, 9> InitialRows{{
    {"ProgramName", "Keyloft Mac"},
    {"Version", "1.3"},
    {"VerInstall", "Full Install and Uninstall Version"},
    {"ItemGroup", "Group"},
    {"ItemName", "Doc"},
    {"Slogan", "Save your secret data in secure storage"},
    {"CreatedDate", "- May 27 2011"},
    {"pwWin", "pwWin"},
    {"PosisiLock", "notyet"},
}};

// Creates table Initial and inserts the initial rows. Pending until the caller commits.
bool CreateInitialTable(Database& db);

// Copies every row whose name is a known key into the matching member, in table order, so of
// several rows with one name the last wins; other rows are ignored and a key without a row
// leaves its member alone. False when the table could not be read (nothing is changed then).
bool Load(Database& db, AppSettings& settings);

}  // namespace SettingsStore
