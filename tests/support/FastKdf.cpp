// Linked into every test program: stores are sealed under the smallest key derivation limits,
// so that tests stay fast. Production keeps its own limits.
#include <sodium.h>

#include "core/StoreCipher.h"

namespace {

const bool fastKdf = [] {
    StoreCipher::SetWriteLimitsForTests({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    return true;
}();

}  // namespace
