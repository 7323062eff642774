// The master password record as read from the settings store: any text at all.
#include <sodium.h>

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "security/MasterPassword.h"

namespace {

void check(const QString& stored)
{
    const MasterPassword::Form form = MasterPassword::Classify(stored);
    MasterPassword::IsMasterPasswordSet(stored);
    if (form == MasterPassword::Form::Hash) {
        // A value taken for a hash is one libsodium can read back; verifying it would run the
        // costly hash, so the fuzzer stops short of that.
        const QByteArray latin1 = stored.toLatin1();
        if (crypto_pwhash_str_needs_rehash(latin1.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) < 0) {
            std::abort();
        }
        return;
    }
    // Every other form is decided without hashing: the sentinel and damaged values never match.
    const bool matches = MasterPassword::CheckMasterPassword(stored, stored);
    if (matches != (form == MasterPassword::Form::Legacy)) std::abort();
    if (MasterPassword::CheckMasterPassword(stored, QString())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (sodium_init() < 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    check(QString::fromUtf8(bytes, length));
    check(QString::fromLatin1(bytes, length));
    return 0;
}
