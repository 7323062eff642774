/*
 * Sorts the stored pwWin value into a form, checks typed passwords against it and writes new
 * values. Classify decides first and CheckSecret picks its comparison from that form, so one value
 * is never compared in two ways. The QString versions wrap their text in SecretBytes and hand it
 * on. RewriteRows stores whichever value it is given and leaves the commit to its caller.
 */
#include "security/MasterPassword.h"

#include <sodium.h>

#include <QRegularExpression>
#include <limits>

#include "core/Database.h"
#include "core/SecretBytes.h"
#include "core/Sodium.h"
#include "core/StoreCipher.h"

namespace MasterPassword {
namespace {

const QString HashMarker = QStringLiteral("$argon2id$");

constexpr int SaltBytes = crypto_pwhash_SALTBYTES;
constexpr int HashBytes = 32;

bool sodiumReady() { return SodiumReady(); }

// Decodes unpadded standard base64 as libsodium writes it; -1 when it is not.
int decodedLength(const QString& text)
{
    // The 64 bytes of out have room for either part, 16 of salt or 32 of hash; text that decodes
    // to more fails like bad base64.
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
    // At most four times the work that Hash writes: more would let an edited store stall or
    // exhaust the machine at every login attempt.
    const qulonglong memory = match.captured(1).toULongLong();
    const qulonglong passes = match.captured(2).toULongLong();
    // The m field counts KiB while the limit is in bytes: m=65536 shifts to 67108864. The first
    // test keeps the shift from wrapping round to a small, acceptable number.
    if (memory > (std::numeric_limits<qulonglong>::max() >> 10) ||
        !StoreCipher::LimitsAcceptable(passes, memory << 10)) {
        return false;
    }
    return decodedLength(match.captured(3)) == SaltBytes &&
           decodedLength(match.captured(4)) == HashBytes;
}

}  // namespace

Form Classify(const QString& stored)
{
    if (stored.isEmpty()) return Form::Empty;
    if (stored == Sentinel) return Form::NoPassword;
    // Text with the marker never falls through to Legacy: a broken hash would otherwise be a
    // password that could be typed as it stands.
    if (stored.startsWith(HashMarker)) return isWellFormedHash(stored) ? Form::Hash : Form::Damaged;
    return Form::Legacy;
}

// Empty and damaged values count as set, so a spoiled record is not taken for the absence of a
// password.
bool IsMasterPasswordSet(const QString& stored) { return stored != Sentinel; }

bool CheckMasterPassword(const QString& stored, const QString& typed)
{
    return CheckSecret(stored, SecretBytes(typed));
}

bool CheckSecret(const QString& stored, const SecretBytes& typed)
{
    if (typed.size() == 0 || !typed.ok() || !sodiumReady()) return false;
    switch (Classify(stored)) {
    case Form::Hash: {
        const QByteArray hash = stored.toLatin1();
        StoreCipher::KdfStarting();
        // The string carries its own salt and limits, so a hash made under other limits still
        // checks.
        return crypto_pwhash_str_verify(hash.constData(), typed.chars(), typed.size()) == 0;
    }
    case Form::Legacy: {
        const SecretBytes expected(stored);
        // Lengths are compared first because sodium_memcmp reads typed.size() bytes from both
        // sides.
        return expected.ok() && typed.size() == expected.size() &&
               sodium_memcmp(typed.data(), expected.data(), typed.size()) == 0;
    }
    case Form::NoPassword:
    case Form::Damaged:
    case Form::Empty:
        return false;
    }
    return false;
}

std::optional<QString> Hash(const QString& password) { return HashSecret(SecretBytes(password)); }

std::optional<QString> HashSecret(const SecretBytes& password)
{
    if (!sodiumReady() || !password.ok()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    const StoreCipher::KdfLimits limits = StoreCipher::WriteLimits();
    StoreCipher::KdfStarting();
    if (crypto_pwhash_str(out, password.chars(), password.size(), limits.opslimit,
                          static_cast<size_t>(limits.memlimit)) != 0) {
        return std::nullopt;
    }
    return QString::fromLatin1(out);
}

bool RewriteRows(Database& storages, const QString& newValue)
{
    auto rs = storages.SQLSelect(
        QStringLiteral("SELECT %1, * FROM Initial ORDER BY rowid").arg(Database::SelectRowid));
    if (!rs) return false;
    DatabaseRecord record;
    record.Column(QStringLiteral("Name"), Sentinel);
    record.Column(QStringLiteral("Value"), newValue);
    bool found = false;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (rs->Field(QStringLiteral("Name")) != Sentinel) continue;
        found = true;
        // The delete goes first and its failure skips the insert, so a row that stays is not
        // joined by a second one.
        if (!rs->DeleteRecord() || !storages.InsertRecord(QStringLiteral("Initial"), record)) {
            return false;
        }
    }
    // A store without the row would otherwise report success and keep no password at all.
    return found || storages.InsertRecord(QStringLiteral("Initial"), record);
}

}  // namespace MasterPassword
