/*
 * Turns a database image into a sealed file and back under a key derived from a password. To open,
 * KeyForFile parses the header and runs Argon2id with the file's own salt and limits, then Open
 * checks the header tag before it decrypts the body. To seal, Seal writes the salt and limits of
 * the key it is given, whether that came from NewKey or KeyForFile. The write limits are shared by
 * the whole process and also bound what ParseHeader accepts, so lowering them can make it reject
 * files written earlier.
 */
#include "core/StoreCipher.h"

#include <sodium.h>

#include <atomic>
#include <cstring>

#include "core/Sodium.h"

namespace StoreCipher {
namespace {

constexpr char Magic[8] = {'K', 'E', 'Y', 'L', 'O', 'F', 'T', '\0'};
constexpr std::uint32_t Version = 1;
constexpr size_t OffsetVersion = 8;
constexpr size_t OffsetAlgorithm = 12;
constexpr size_t OffsetOps = 16;
constexpr size_t OffsetMem = 24;
constexpr size_t OffsetSalt = 32;
constexpr size_t OffsetNonce = 48;
constexpr size_t OffsetTag = 72;
constexpr size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t TagBytes = crypto_auth_hmacsha512256_BYTES;
// The context and the two subkey numbers enter the derivation, so changing one gives different
// subkeys and existing files no longer open.
constexpr char SubkeyContext[crypto_kdf_CONTEXTBYTES] = {'K', 'L', 'S', 'T', 'O', 'R', 'E', '1'};
constexpr std::uint64_t StoreSubkey = 1;
constexpr std::uint64_t HeaderSubkey = 2;

// Ties the offsets to libsodium's sizes: 48 - 32 = 16 for the salt, 72 - 48 = 24 for the nonce,
// 104 - 72 = 32 for the tag. A mismatch stops the build instead of letting fields overlap.
static_assert(OffsetNonce - OffsetSalt == crypto_pwhash_SALTBYTES);
static_assert(OffsetTag - OffsetNonce == NonceBytes);
static_assert(HeaderBytes - OffsetTag == TagBytes);
static_assert(crypto_kdf_KEYBYTES == 32 && crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32 &&
              crypto_auth_hmacsha512256_KEYBYTES == 32);

std::atomic<std::uint64_t> g_writeOps{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::uint64_t> g_writeMem{crypto_pwhash_MEMLIMIT_INTERACTIVE};

// Works from the last byte down, so the host's byte order does not matter: bytes 2C 01 give 0x01,
// then 0x01 << 8 | 0x2C = 300. At most eight bytes fit the result.
std::uint64_t readLe(const unsigned char* p, size_t bytes)
{
    std::uint64_t value = 0;
    for (size_t i = bytes; i > 0; --i) value = (value << 8) | p[i - 1];
    return value;
}

void writeLe(unsigned char* p, std::uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

const unsigned char* bytesOf(QByteArrayView file)
{
    return reinterpret_cast<const unsigned char*>(file.data());
}

// The tag covers the bytes before it, nonce included, so an altered nonce fails here just as a
// wrong password does. The caller must have checked that the whole header is present.
bool tagHolds(const unsigned char* header, const StoreKey& key)
{
    return crypto_auth_hmacsha512256_verify(header + OffsetTag, header, OffsetTag,
                                            key.headerKey()) == 0;
}

}  // namespace

KdfLimits WriteLimits() { return {g_writeOps.load(), g_writeMem.load()}; }

void SetWriteLimitsForTests(const KdfLimits& limits)
{
    g_writeOps = limits.opslimit;
    g_writeMem = limits.memlimit;
}

namespace {
// No lock guards this, so it must be set while no other thread is deriving a key.
std::function<void()> g_kdfWatch;
}  // namespace

void SetKdfWatchForTests(std::function<void()> watch) { g_kdfWatch = std::move(watch); }

void KdfStarting()
{
    if (g_kdfWatch) g_kdfWatch();
}

// The upper bound moves with the current write limits: with an opslimit of 2, up to 8 passes. The
// header tag can only be checked after the derivation, so this is what keeps a corrupt header from
// demanding huge amounts of time or memory first.
bool LimitsAcceptable(std::uint64_t opslimit, std::uint64_t memlimit)
{
    const KdfLimits ours = WriteLimits();
    return opslimit >= crypto_pwhash_OPSLIMIT_MIN && memlimit >= crypto_pwhash_MEMLIMIT_MIN &&
           opslimit <= 4 * ours.opslimit && memlimit <= 4 * ours.memlimit;
}

QString Describe(Status status, const QString& fileName)
{
    switch (status) {
    case Status::WrongKey:
        return QStringLiteral("Wrong Password!");
    case Status::Damaged:
        return QStringLiteral(
                   "The entries store \"%1\" is damaged and cannot be opened. It was "
                   "left as it is: restore it from a backup copy.")
            .arg(fileName);
    case Status::BadParameters:
        return QStringLiteral(
                   "The entries store \"%1\" asks for more key derivation work than "
                   "this program ever writes: its header is damaged. It was left as "
                   "it is: restore it from a backup copy.")
            .arg(fileName);
    case Status::InvalidParameters:
        return QStringLiteral(
                   "The key derivation limits in the header of the entries store \"%1\" are "
                   "invalid: its header is damaged. It was left as it is: restore it from a "
                   "backup copy.")
            .arg(fileName);
    case Status::NoMemory:
        return QStringLiteral("There is not enough memory to open the entries store \"%1\".")
            .arg(fileName);
    // Listed by name instead of under a default, so the compiler can warn when a new Status has no
    // message.
    case Status::Ok:
    case Status::NotSealed:
        break;
    }
    return {};
}

bool LooksSealed(QByteArrayView file)
{
    return file.size() >= qsizetype(sizeof Magic) &&
           std::memcmp(file.data(), Magic, sizeof Magic) == 0;
}

bool CutWithinMagic(QByteArrayView file)
{
    // An empty view may have no data pointer at all, and memcmp must not be handed one.
    return file.size() < qsizetype(sizeof Magic) &&
           (file.empty() || std::memcmp(file.data(), Magic, static_cast<size_t>(file.size())) == 0);
}

Status ParseHeader(QByteArrayView file, Header& header)
{
    // Must precede LooksSealed, which is false for anything under eight bytes: an empty or cut
    // file would otherwise pass for NotSealed, a plain file.
    if (CutWithinMagic(file)) return Status::Damaged;
    if (!LooksSealed(file)) return Status::NotSealed;
    // The least a sealed file can have is 104 + 16 = 120 bytes, the header and the authentication
    // tag of an empty image. The fixed-offset reads below and the size arithmetic in Open rely on
    // this.
    if (file.size() < qsizetype(HeaderBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES)) {
        return Status::Damaged;
    }
    const unsigned char* p = bytesOf(file);
    if (readLe(p + OffsetVersion, 4) != Version ||
        readLe(p + OffsetAlgorithm, 4) != crypto_pwhash_ALG_ARGON2ID13) {
        return Status::Damaged;
    }
    // The limits are stored in header before they are judged, so they are filled in even when the
    // result is an error; the salt is copied only on Ok.
    header.opslimit = readLe(p + OffsetOps, 8);
    header.memlimit = readLe(p + OffsetMem, 8);
    // LimitsAcceptable tests these minimums too; testing them first gives values that are too
    // small a status of their own.
    if (header.opslimit < crypto_pwhash_OPSLIMIT_MIN ||
        header.memlimit < crypto_pwhash_MEMLIMIT_MIN) {
        return Status::InvalidParameters;
    }
    if (!LimitsAcceptable(header.opslimit, header.memlimit)) return Status::BadParameters;
    std::memcpy(header.salt, p + OffsetSalt, sizeof header.salt);
    return Status::Ok;
}

StoreKey::StoreKey(const KdfLimits& limits, const unsigned char* salt) : m_limits(limits)
{
    std::memcpy(m_salt, salt, sizeof m_salt);
}

std::unique_ptr<StoreKey> DeriveKey(const SecretBytes& password, const KdfLimits& limits,
                                    const unsigned char* salt)
{
    if (!SodiumReady() || !password.ok()) return nullptr;
    auto key = std::make_unique<StoreKey>(limits, salt);
    SecretBytes master(crypto_kdf_KEYBYTES);
    // Both guarded buffers are checked before the watch is called and the slow run begins. master
    // is wiped by its destructor on every way out.
    if (!key->m_keys.ok() || !master.ok()) return nullptr;
    KdfStarting();
    if (crypto_pwhash(master.data(), master.size(), password.chars(), password.size(), salt,
                      limits.opslimit, static_cast<size_t>(limits.memlimit),
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return nullptr;
    }
    // Bytes 0..31 of m_keys take the store subkey and bytes 32..63 the header subkey, the split
    // that storeKey() and headerKey() assume.
    crypto_kdf_derive_from_key(key->m_keys.data(), 32, StoreSubkey, SubkeyContext, master.data());
    crypto_kdf_derive_from_key(key->m_keys.data() + 32, 32, HeaderSubkey, SubkeyContext,
                               master.data());
    return key;
}

std::unique_ptr<StoreKey> NewKey(const SecretBytes& password)
{
    // Has to come before randombytes_buf, because SodiumReady chooses the random generator.
    if (!SodiumReady()) return nullptr;
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    return DeriveKey(password, WriteLimits(), salt);
}

// Ok means only that a key was derived, not that the password is right: the header tag is left to
// CheckKey or Open.
std::unique_ptr<StoreKey> KeyForFile(const SecretBytes& password, QByteArrayView file,
                                     Status& status)
{
    Header header;
    status = ParseHeader(file, header);
    if (status != Status::Ok) return nullptr;
    auto key = DeriveKey(password, {header.opslimit, header.memlimit}, header.salt);
    if (!key) status = Status::NoMemory;
    return key;
}

Status CheckKey(QByteArrayView file, const StoreKey& key)
{
    Header header;
    const Status parsed = ParseHeader(file, header);
    if (parsed != Status::Ok) return parsed;
    return tagHolds(bytesOf(file), key) ? Status::Ok : Status::WrongKey;
}

QByteArray Seal(const unsigned char* image, size_t size, const StoreKey& key)
{
    // The buffer can start uninitialized because the steps below fill every byte. An image of 4096
    // bytes makes a file of 104 + 4096 + 16 = 4216.
    QByteArray file(qsizetype(HeaderBytes + size + crypto_aead_xchacha20poly1305_ietf_ABYTES),
                    Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(p, Magic, sizeof Magic);
    writeLe(p + OffsetVersion, Version, 4);
    writeLe(p + OffsetAlgorithm, crypto_pwhash_ALG_ARGON2ID13, 4);
    writeLe(p + OffsetOps, key.limits().opslimit, 8);
    writeLe(p + OffsetMem, key.limits().memlimit, 8);
    std::memcpy(p + OffsetSalt, key.salt(), crypto_pwhash_SALTBYTES);
    randombytes_buf(p + OffsetNonce, NonceBytes);
    // The order matters: the tag covers bytes 0..71, so the nonce must already be in place, and
    // the encryption authenticates bytes 0..103, so the tag must be written before it.
    crypto_auth_hmacsha512256(p + OffsetTag, p, OffsetTag, key.headerKey());
    unsigned long long sealed = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(p + HeaderBytes, &sealed, image, size, p,
                                               HeaderBytes, nullptr, p + OffsetNonce,
                                               key.storeKey());
    return file;
}

Status Open(QByteArrayView file, const StoreKey& key,
            const std::function<unsigned char*(size_t)>& allocate,
            const std::function<void(unsigned char*)>& release, unsigned char** image, size_t* size)
{
    const Status checked = CheckKey(file, key);
    if (checked != Status::Ok) return checked;
    const unsigned char* p = bytesOf(file);
    // The clear size follows from the file's own size, never from anything the file claims.
    const size_t body = static_cast<size_t>(file.size()) - HeaderBytes;
    // Neither subtraction can wrap, since CheckKey has refused files under 120 bytes. A file of
    // 4216 bytes gives a body of 4112 and a clear size of 4096.
    const size_t clear = body - crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // An empty image still asks for one byte, so a null result means failure and not a request for
    // nothing.
    unsigned char* out = allocate(clear == 0 ? 1 : clear);
    if (out == nullptr) return Status::NoMemory;
    unsigned long long opened = 0;
    // The header tag already held under this key, so a failure here points to the body and is
    // reported as Damaged, not WrongKey.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(out, &opened, nullptr, p + HeaderBytes, body, p,
                                                   HeaderBytes, p + OffsetNonce,
                                                   key.storeKey()) != 0) {
        sodium_memzero(out, clear);
        release(out);
        return Status::Damaged;
    }
    *image = out;
    *size = static_cast<size_t>(opened);
    return Status::Ok;
}

}  // namespace StoreCipher
