#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/SecretBytes.h"

// The sealed form of the entries store while a master password is set.
//
// File layout (numbers little-endian):
//   0  magic "KEYLOFT\0"          8
//   8  format version (1)          4
//  12  key derivation (Argon2id)   4
//  16  Argon2id opslimit           8
//  24  Argon2id memlimit (bytes)   8
//  32  salt                       16   the store's own, never the pwWin hash's
//  48  nonce                      24   fresh at every write
//  72  header tag                 32   HMAC-SHA512-256 of bytes 0..71 under the header subkey
// 104  database image sealed with XChaCha20-Poly1305 under the store subkey, bytes 0..103 as
//      additional data
// Both subkeys come from the Argon2id output through crypto_kdf. The header tag tells a wrong
// password (the tag fails) from a damaged body (the tag holds, the body does not).
namespace StoreCipher {

inline constexpr size_t HeaderBytes = 104;

struct KdfLimits {
    std::uint64_t opslimit;
    std::uint64_t memlimit;
};

// What the program writes, for the store key and for the pwWin hash: libsodium's interactive
// limits.
KdfLimits WriteLimits();
// Test hook: tests write (and so accept) small limits to stay fast. Production never calls it.
void SetWriteLimitsForTests(const KdfLimits& limits);
// Test hook: watch is called as every Argon2id run of the program starts (a store key here, the
// pwWin hash and its check in the master password record), on the thread that runs it.
void SetKdfWatchForTests(std::function<void()> watch);
// Calls the watch, if any; every user of Argon2id calls it first.
void KdfStarting();
// Limits accepted when reading: at least libsodium's minimums, at most four times ours.
bool LimitsAcceptable(std::uint64_t opslimit, std::uint64_t memlimit);

enum class Status {
    Ok,
    NotSealed,          // does not start with the magic: a plain database file, or something else
    Damaged,            // short, unknown version or algorithm, body fails its check
    BadParameters,      // key derivation limits beyond what the program ever writes
    InvalidParameters,  // key derivation limits below libsodium's minimums
    WrongKey,           // the header tag does not hold under this key
    NoMemory,
};

// A message for the user for a failed open (never for Ok or NotSealed).
QString Describe(Status status, const QString& fileName);

// Whether the bytes begin like a sealed store.
bool LooksSealed(QByteArrayView file);
// Whether the bytes are a sealed store cut short before the end of its magic (empty too).
bool CutWithinMagic(QByteArrayView file);

// The parsed header, before any key work.
struct Header {
    std::uint64_t opslimit = 0;
    std::uint64_t memlimit = 0;
    unsigned char salt[16] = {};
};
Status ParseHeader(QByteArrayView file, Header& header);

// The two subkeys of one password and salt, in guarded memory; wiped when it goes.
class StoreKey {
public:
    StoreKey(const KdfLimits& limits, const unsigned char* salt);
    StoreKey(const StoreKey&) = delete;
    StoreKey& operator=(const StoreKey&) = delete;

    const KdfLimits& limits() const { return m_limits; }
    const unsigned char* salt() const { return m_salt; }
    const unsigned char* storeKey() const { return m_keys.data(); }
    const unsigned char* headerKey() const { return m_keys.data() + 32; }

private:
    friend std::unique_ptr<StoreKey> DeriveKey(const SecretBytes&, const KdfLimits&,
                                               const unsigned char*);
    KdfLimits m_limits;
    unsigned char m_salt[16];
    SecretBytes m_keys{64};
};

// Runs Argon2id (the slow part; safe on any thread). nullptr when memory ran out.
std::unique_ptr<StoreKey> DeriveKey(const SecretBytes& password, const KdfLimits& limits,
                                    const unsigned char* salt);
// A key under a fresh random salt and the write limits, for a store sealed anew.
std::unique_ptr<StoreKey> NewKey(const SecretBytes& password);
// The key for a sealed file's own salt and limits; status says why there is none.
std::unique_ptr<StoreKey> KeyForFile(const SecretBytes& password, QByteArrayView file,
                                     Status& status);

// Whether the key's header tag holds for the file (cheap; no body work).
Status CheckKey(QByteArrayView file, const StoreKey& key);

// The whole file for an image under the key, with a fresh nonce.
QByteArray Seal(const unsigned char* image, size_t size, const StoreKey& key);

// Opens the body into memory from allocate (which may fail with nullptr). On Ok, *image and
// *size hold the clear image, owned by the caller; on failure nothing is left allocated.
Status Open(QByteArrayView file, const StoreKey& key,
            const std::function<unsigned char*(size_t)>& allocate,
            const std::function<void(unsigned char*)>& release, unsigned char** image,
            size_t* size);

}  // namespace StoreCipher
