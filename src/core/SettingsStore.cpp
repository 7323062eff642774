/*
 * Writes the settings table of a new store and reads it back into AppSettings, both over a
 * Database the caller supplies.
 */
#include "core/SettingsStore.h"

#include "core/Database.h"

namespace SettingsStore {

bool CreateInitialTable(Database& db)
{
    if (!db.SQLExecute(InitialTableStatement)) return false;
    DatabaseRecord record;
    for (const auto& row : InitialRows) {
        record.Column(QStringLiteral("Name"), QString::fromLatin1(row.name));
        record.Column(QStringLiteral("Value"), QString::fromLatin1(row.value));
        // The first failed insert ends the work; the table and the rows inserted before it are not
        // undone here.
        if (!db.InsertRecord(QStringLiteral("Initial"), record)) return false;
    }
    return true;
}

bool Load(Database& db, AppSettings& settings)
{
    // Ties each stored name to the member it fills. A new setting needs an entry here and a larger
    // array size, or Load skips its row.
    static const std::array<std::pair<const char*, QString AppSettings::*>, 9> keys{{
        {"ProgramName", &AppSettings::ProgramName},
        {"Version", &AppSettings::Version},
        {"ItemGroup", &AppSettings::ItemGroup},
        {"VerInstall", &AppSettings::VerInstall},
        {"Slogan", &AppSettings::Slogan},
        {"ItemName", &AppSettings::ItemName},
        {"pwWin", &AppSettings::pwWin},
        {"CreatedDate", &AppSettings::CreatedDate},
        {"PosisiLock", &AppSettings::PosisiLock},
    }};
    auto rs = db.SQLSelect(QStringLiteral("SELECT * FROM Initial ORDER BY rowid"));
    if (!rs) return false;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString name = rs->Field(QStringLiteral("Name"));
        for (const auto& [key, member] : keys) {
            // The comparison is exact and case-sensitive: a row named "version" sets nothing.
            if (name == QLatin1String(key)) {
                settings.*member = rs->Field(QStringLiteral("value"));
                break;
            }
        }
    }
    rs->Close();
    return true;
}

}  // namespace SettingsStore
