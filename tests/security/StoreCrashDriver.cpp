// A helper for the crash test: works on the entries store in a folder until it is killed,
// saving entries and changing the master password back and forth, and reports each step on
// stdout once it is done. Usage: store_crash_driver FOLDER RUN
#include <QDir>
#include <QString>
#include <cstdio>

#include "SealedStores.h"
#include "core/Database.h"
#include "core/SettingsStore.h"
#include "security/EntriesLock.h"

namespace {

const QString Passwords[2] = {QStringLiteral("first password"), QStringLiteral("second password")};

QString loadRecord(Database& settings)
{
    AppSettings loaded;
    SettingsStore::Load(settings, loaded);
    return loaded.pwWin;
}

void report(const char* what, const QString& value)
{
    std::printf("%s %s\n", what, value.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString run = QString::fromLocal8Bit(argv[2]);
    Database settings(folder.filePath(SettingsStore::FileName));
    Database data;
    if (!settings.Connect()) return 3;
    int current = -1;
    for (int i = 0; i < 2 && current < 0; ++i) {
        EntriesLock::UnlockAttempt attempt(
            Passwords[i], folder.filePath(QStringLiteral("mydata.pwd")), loadRecord(settings));
        if (attempt.Finish(data, settings) == EntriesLock::UnlockAttempt::Outcome::Unlocked) {
            current = i;
        }
    }
    if (current < 0) return 4;
    report("open", Passwords[current]);
    for (int step = 0;; ++step) {
        const QString name = QStringLiteral("save-%1-%2").arg(run).arg(step);
        if (!SealedStores::addEntries(data, {name}) || !data.Commit()) return 5;
        report("saved", name);
        if (step % 2 == 1) {
            current = 1 - current;
            if (EntriesLock::Change(Passwords[current], data, settings) !=
                EntriesLock::ChangeResult::Changed) {
                return 6;
            }
            report("changed", Passwords[current]);
        }
    }
}
