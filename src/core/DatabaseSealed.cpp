// The sealed mode of the Database wrapper: a store in memory, written whole and sealed.
#include <sodium.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/StoreCipher.h"

namespace {

// The engine's code for a failed open of a sealed file.
int codeOf(StoreCipher::Status status)
{
    switch (status) {
    case StoreCipher::Status::WrongKey:
        return SQLITE_AUTH;
    case StoreCipher::Status::NoMemory:
        return SQLITE_NOMEM;
    case StoreCipher::Status::NotSealed:
    case StoreCipher::Status::Damaged:
    case StoreCipher::Status::BadParameters:
    case StoreCipher::Status::InvalidParameters:
    case StoreCipher::Status::Ok:
        break;
    }
    return SQLITE_NOTADB;
}

// Room after an opened image, zeroed: the engine may read a little past the end of a malformed
// image and grows into it before it needs to reallocate.
constexpr size_t ImageSlack = 4096;

unsigned char* engineAllocate(size_t size)
{
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size + ImageSlack));
    if (image != nullptr) sodium_memzero(image + size, ImageSlack);
    return image;
}

void engineRelease(unsigned char* image) { sqlite3_free(image); }

// Bytes 18 and 19 of a database image say how its file is journalled; 2 is write-ahead-log
// mode, which any SQLite tool may leave a plain store in. An image in memory has no log beside
// it and the engine refuses to open one that asks for it, so what is sealed and what is opened
// is always in rollback-journal form (1). Stores sealed with the mark still in place open too.
void toRollbackJournal(unsigned char* image, size_t size)
{
    constexpr size_t WriteVersion = 18;
    constexpr size_t ReadVersion = 19;
    constexpr unsigned char Wal = 2;
    constexpr unsigned char Legacy = 1;
    if (size <= ReadVersion) return;
    if (image[WriteVersion] == Wal) image[WriteVersion] = Legacy;
    if (image[ReadVersion] == Wal) image[ReadVersion] = Legacy;
}

// Hands a clear image to the engine, which frees (and may grow) it from then on.
int deserialize(sqlite3* db, unsigned char* image, size_t size, size_t capacity)
{
    toRollbackJournal(image, size);
    return sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(size),
                               static_cast<sqlite3_int64>(capacity),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
}

// The image of a connection: the memory database's own buffer when it has one (no copy), else
// a copy that the holder wipes and frees.
class Image {
public:
    explicit Image(sqlite3* db)
    {
        m_data = sqlite3_serialize(db, "main", &m_size, SQLITE_SERIALIZE_NOCOPY);
        if (m_data == nullptr) {
            // A copy of a plain file: sealed as it is read, whatever its file's journal mode.
            m_data = sqlite3_serialize(db, "main", &m_size, 0);
            m_owned = true;
            if (m_data != nullptr) toRollbackJournal(m_data, size());
        }
    }
    ~Image() { release(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const unsigned char* data() const { return m_data; }
    size_t size() const { return static_cast<size_t>(m_size); }
    // Hands the copy over (to sqlite3_deserialize); nullptr when there is none to give.
    unsigned char* take()
    {
        if (!m_owned) return nullptr;
        m_owned = false;
        return m_data;
    }

private:
    void release()
    {
        if (!m_owned || m_data == nullptr) return;
        sodium_memzero(m_data, size());
        sqlite3_free(m_data);
    }

    unsigned char* m_data = nullptr;
    sqlite3_int64 m_size = 0;
    bool m_owned = false;
};

}  // namespace

bool Database::openImage(unsigned char* image, size_t size, size_t capacity)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        rc = deserialize(db, image, size, capacity);
        image = nullptr;
    }
    if (image != nullptr) {
        sodium_memzero(image, size);
        sqlite3_free(image);
    }
    // Nothing of the store may spill to a file: journal and temporary tables stay in memory.
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=MEMORY; PRAGMA temp_store=MEMORY; "
                          "SELECT count(*) FROM sqlite_master",
                          nullptr, nullptr, nullptr);
    }
    m_db = db;
    return rc == SQLITE_OK || failOpen(rc);
}

bool Database::ConnectSealed(std::unique_ptr<StoreCipher::StoreKey> key,
                             StoreCipher::Status* status)
{
    Close();
    if (key == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("No key to open the store with."));
        if (status != nullptr) *status = StoreCipher::Status::NoMemory;
        return false;
    }
    QFile file(m_file);
    StoreCipher::Status opened = StoreCipher::Status::Damaged;
    unsigned char* image = nullptr;
    size_t size = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        opened = StoreCipher::Status::NotSealed;
        setError(SQLITE_CANTOPEN, file.errorString());
    } else {
        const QByteArray sealed = file.readAll();
        opened = StoreCipher::Open(sealed, *key, engineAllocate, engineRelease, &image, &size);
        if (opened != StoreCipher::Status::Ok) {
            setError(codeOf(opened), StoreCipher::Describe(opened, file.fileName()));
        }
    }
    if (status != nullptr) *status = opened;
    if (opened != StoreCipher::Status::Ok) return false;
    if (!openImage(image, size, size + ImageSlack)) {
        if (status != nullptr) *status = StoreCipher::Status::Damaged;
        return false;
    }
    m_key = std::move(key);
    m_place = FilePlace::Of(m_file);
    setOk();
    return true;
}

bool Database::CreateSealed(std::unique_ptr<StoreCipher::StoreKey> key)
{
    Close();
    if (key == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("No key to seal the store with."));
        return false;
    }
    // A link whose target is not there yet is no file: the first write makes the target. A
    // file that appears after this look is kept too: the first write never replaces one.
    if (QFileInfo::exists(m_file)) {
        setError(SQLITE_CANTOPEN, QStringLiteral("The store file exists already."));
        return false;
    }
    // An empty database: the first commit makes the file, sealed like every later one.
    if (!openImage(engineAllocate(0), 0, ImageSlack)) return false;
    m_key = std::move(key);
    m_unwritten = true;
    m_place = FilePlace::Of(m_file);
    setOk();
    return true;
}

QString Database::divergedMessage()
{
    return QStringLiteral(
        "The entries store could not be saved, and the changes that were not saved could not be "
        "taken back out of memory either. So that they are never saved unnoticed, nothing more "
        "is saved now. Lock the program and log in again, or quit and start it again: a change "
        "still in the editor is then not saved, and the entries open as the file holds them.");
}

bool Database::writeSealed()
{
    const Image image(m_db);
    if (image.data() == nullptr) {
        setError(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
        return false;
    }
    const QByteArray sealed = StoreCipher::Seal(image.data(), image.size(), *m_key);
    const auto written = writeWhole(reinterpret_cast<const unsigned char*>(sealed.constData()),
                                    static_cast<size_t>(sealed.size()));
    if (written.ok) return true;
    // The memory store goes back to what the file holds, so what was reported as not saved is
    // not written by the next commit either. When it cannot, later writes are refused rather
    // than carry those changes to the disk unnoticed.
    if (!revertToFile()) m_diverged = true;
    setError(written.error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE,
             m_diverged ? written.message + QStringLiteral("\n\n") + divergedMessage()
                        : written.message);
    return false;
}

AtomicFile::Result Database::writeWhole(const unsigned char* data, size_t size)
{
    const auto written = m_unwritten ? AtomicFile::Create(m_file, data, size)
                                     : AtomicFile::Replace(m_file, data, size);
    if (written.ok) {
        m_unwritten = false;
        // The file is a new one now.
        m_place = FilePlace::Of(m_file);
    }
    return written;
}

bool Database::revertToFile()
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray sealed = file.readAll();
    unsigned char* image = nullptr;
    size_t size = 0;
    if (StoreCipher::Open(sealed, *m_key, engineAllocate, engineRelease, &image, &size) !=
        StoreCipher::Status::Ok) {
        return false;
    }
    wipeImage();
    return deserialize(m_db, image, size, size + ImageSlack) == SQLITE_OK;
}

void Database::wipeImage()
{
    // Only an image in memory has a buffer to hand out without a copy; a plain file has none.
    if (m_db == nullptr) return;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(m_db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (image != nullptr) sodium_memzero(image, static_cast<size_t>(size));
}

bool Database::Rekey(std::unique_ptr<StoreCipher::StoreKey>& key)
{
    if (m_db == nullptr) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    if (m_diverged) {
        // The memory store holds changes that were reported as not saved.
        setError(SQLITE_READONLY, divergedMessage());
        return false;
    }
    if (!FolderHeld()) return false;
    if (InTransaction() && !Commit()) return false;
    if (key == nullptr && !IsSealed()) {
        setOk();
        return true;
    }
    if (!IsSealed() && !takeLogIn()) return false;
    Image image(m_db);
    if (image.data() == nullptr) {
        setError(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
        return false;
    }
    const QByteArray sealed =
        key ? StoreCipher::Seal(image.data(), image.size(), *key) : QByteArray();
    const auto written = key ? writeWhole(reinterpret_cast<const unsigned char*>(sealed.data()),
                                          static_cast<size_t>(sealed.size()))
                             : writeWhole(image.data(), image.size());
    if (!written.ok) {
        setError(written.error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE, written.message);
        return false;
    }
    if (key == nullptr) {
        // Plain again: the file is a database of the engine, worked on directly.
        std::unique_ptr<StoreCipher::StoreKey> previous = std::move(m_key);
        Close();
        key = std::move(previous);
        return Connect();
    }
    if (!IsSealed()) {
        // From a plain file to memory: the copy just sealed becomes the memory store.
        const size_t size = image.size();
        unsigned char* copy = image.take();
        Close();
        if (!openImage(copy, size, size)) return false;
    }
    std::swap(m_key, key);
    setOk();
    return true;
}

bool Database::SealInMemory(std::unique_ptr<StoreCipher::StoreKey> key)
{
    if (m_db == nullptr || key == nullptr || IsSealed() || InTransaction()) {
        setError(SQLITE_MISUSE, QStringLiteral("The store cannot be sealed in memory now."));
        return false;
    }
    const int failedCode = m_errorCode;
    const QString failedMessage = m_errorMessage;
    // Taking the log in removes it by name.
    if (!FolderHeld()) {
        Close();
        return false;
    }
    if (!takeLogIn()) return false;
    // A file database has no buffer of its own to lend: the image is a copy.
    Image image(m_db);
    const size_t size = image.size();
    unsigned char* copy = image.take();
    Close();
    if (copy == nullptr) {
        setError(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
        return false;
    }
    if (!openImage(copy, size, size)) return false;
    m_key = std::move(key);
    // What the report shows is still the failed write this stands in for.
    setError(failedCode, failedMessage);
    return true;
}

QStringList Database::LogFilesBeside(const QString& file, Logs which)
{
    QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-shm")};
    if (which == Logs::All) suffixes << QStringLiteral("-journal");
    QStringList found;
    QStringList places{file};
    const QString target = AtomicFile::Target(file);
    if (target != file) places << target;
    for (const QString& place : places) {
        for (const QString& suffix : suffixes) {
            const QString log = place + suffix;
            if ((QFileInfo::exists(log) || QFileInfo(log).isSymLink()) && !found.contains(log)) {
                found << log;
            }
        }
    }
    return found;
}

bool Database::takeLogIn()
{
    // Leaving write-ahead-log form copies every frame of the log into the file and removes the
    // log and its index. The engine does it only while no other connection has the file open (in
    // this form each one holds it as long as it is open, a reader's snapshot included), and
    // otherwise leaves the file and the log untouched: the store is in use.
    QByteArray mode;
    const auto read = [](void* into, int columns, char** values, char**) {
        if (columns > 0 && values[0] != nullptr) *static_cast<QByteArray*>(into) = values[0];
        return 0;
    };
    const bool left =
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", read, &mode, nullptr) == SQLITE_OK &&
        mode.compare("delete", Qt::CaseInsensitive) == 0;
    // A log or index still there (another program's, or one the engine kept) would stay beside
    // the sealed store with whatever it holds in clear. A rollback journal is no sign of use: one
    // that another program kept (persist or truncate mode) stays whatever is done here, and the
    // start reports it beside the sealed store.
    const QStringList logs = LogFilesBeside(m_file, Logs::WriteAhead);
    if (left && logs.isEmpty()) return true;
    setError(SQLITE_BUSY,
             QStringLiteral("The write-ahead log of the store cannot be taken back into its file "
                            "while another connection has it open%1.")
                 .arg(logs.isEmpty() ? QString()
                                     : QStringLiteral(" (") + QFileInfo(logs.first()).fileName() +
                                           QLatin1Char(')')));
    return false;
}
