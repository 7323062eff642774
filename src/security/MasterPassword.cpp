#include "security/MasterPassword.h"

#include <sodium.h>

#include <QRegularExpression>
#include <cstring>

#include "core/Database.h"

namespace MasterPassword {
namespace {

const QString HashMarker = QStringLiteral("$argon2id$");

// Upper bounds on the work a stored value may ask for: libsodium's "sensitive" limits.
// Anything above would let an edited store stall or exhaust the machine at login.
constexpr qulonglong MaxMemoryKiB = crypto_pwhash_MEMLIMIT_SENSITIVE / 1024;
constexpr qulonglong MaxPasses = 16;
constexpr int SaltBytes = crypto_pwhash_SALTBYTES;
constexpr int HashBytes = 32;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Decodes unpadded standard base64 as libsodium writes it; -1 when it is not.
int decodedLength(const QString& text)
{
    const QByteArray b64 = text.toLatin1();
    unsigned char out[64];
    size_t length = 0;
    if (sodium_base642bin(out, sizeof out, b64.constData(), static_cast<size_t>(b64.size()),
                          nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0) {
        return -1;
    }
    return static_cast<int>(length);
}

bool isWellFormedHash(const QString& stored)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=([1-9][0-9]{0,9}),t=([1-9][0-9]{0,9}),p=1\$([A-Za-z0-9+/]+)\$([A-Za-z0-9+/]+)$)"));
    const auto match = pattern.match(stored);
    if (!match.hasMatch()) return false;
    const qulonglong memory = match.captured(1).toULongLong();
    const qulonglong passes = match.captured(2).toULongLong();
    if (memory < crypto_pwhash_MEMLIMIT_MIN / 1024 || memory > MaxMemoryKiB) return false;
    if (passes < 1 || passes > MaxPasses) return false;
    return decodedLength(match.captured(3)) == SaltBytes &&
           decodedLength(match.captured(4)) == HashBytes;
}

// UTF-8 copy of a secret in guarded memory that is wiped when it goes.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text)
    {
        QByteArray utf8 = text.toUtf8();
        m_size = static_cast<size_t>(utf8.size());
        m_data = static_cast<char*>(sodium_malloc(m_size + 1));
        if (m_data != nullptr) {
            std::memcpy(m_data, utf8.constData(), m_size);
            m_data[m_size] = '\0';
        }
        sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    }
    ~SecretBytes() { sodium_free(m_data); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    bool ok() const { return m_data != nullptr; }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace

Form Classify(const QString& stored)
{
    if (stored.isEmpty()) return Form::Empty;
    if (stored == Sentinel) return Form::NoPassword;
    if (stored.startsWith(HashMarker)) return isWellFormedHash(stored) ? Form::Hash : Form::Damaged;
    return Form::Legacy;
}

bool IsMasterPasswordSet(const QString& stored) { return stored != Sentinel; }

bool CheckMasterPassword(const QString& stored, const QString& typed)
{
    if (typed.isEmpty() || !sodiumReady()) return false;
    switch (Classify(stored)) {
    case Form::Hash: {
        const SecretBytes secret(typed);
        const QByteArray hash = stored.toLatin1();
        return secret.ok() &&
               crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
    }
    case Form::Legacy: {
        const SecretBytes secret(typed);
        const SecretBytes expected(stored);
        return secret.ok() && expected.ok() && secret.size() == expected.size() &&
               sodium_memcmp(secret.data(), expected.data(), secret.size()) == 0;
    }
    case Form::NoPassword:
    case Form::Damaged:
    case Form::Empty:
        return false;
    }
    return false;
}

std::optional<QString> Hash(const QString& password)
{
    if (!sodiumReady()) return std::nullopt;
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (!secret.ok() ||
        crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::nullopt;
    }
    return QString::fromLatin1(out);
}

bool RewriteRows(Database& storages, const QString& newValue)
{
    auto rs = storages.SQLSelect(QStringLiteral("SELECT rowid, * FROM Initial ORDER BY rowid"));
    if (!rs) return false;
    DatabaseRecord record;
    record.Column(QStringLiteral("Name"), Sentinel);
    record.Column(QStringLiteral("Value"), newValue);
    bool found = false;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (rs->Field(QStringLiteral("Name")) != Sentinel) continue;
        found = true;
        if (!rs->DeleteRecord() || !storages.InsertRecord(QStringLiteral("Initial"), record)) {
            return false;
        }
    }
    // A store without the row would otherwise report success and keep no password at all.
    return found || storages.InsertRecord(QStringLiteral("Initial"), record);
}

}  // namespace MasterPassword
