#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <array>
#include <csignal>

class QSocketNotifier;

// Guards of the running process: what a crash may leave behind, how it ends, and that one
// copy at a time uses a data folder.
namespace ProcessGuards {

// No core file, and no attaching by other processes of the user: a crash must not write the
// secrets in memory to the disk. True when both took effect.
bool DisableCoreDumps();

}  // namespace ProcessGuards

// Ends the program through its normal quit (QCoreApplication::quit, so the stores are
// committed and closed and the clipboard is cleared) on SIGTERM, SIGINT and SIGHUP, as sent
// at logout or by kill. The handler only writes the signal's number to a socket; the event
// loop reads it. The previous handlers come back when the object goes.
class QuitOnSignals final : public QObject {
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    static constexpr std::array<int, 3> Signals{SIGTERM, SIGINT, SIGHUP};

private:
    static void onSignal(int number);
    void readSignals();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, Signals.size()> m_previous{};
};

// One running copy per data folder: a lock file in the folder, held for the program's life.
// A lock left by a copy that died (a crash, kill -9) is taken over.
class InstanceLock {
public:
    static inline const QString FileName = QStringLiteral("keyloft.lock");
    explicit InstanceLock(const QString& dataFolder);

    enum class Result { Taken, HeldByAnother, Failed };
    Result Take();

private:
    QLockFile m_lock;
};
