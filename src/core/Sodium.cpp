#include "core/Sodium.h"

#include <sodium.h>

bool SodiumReady()
{
    // The generator must be chosen before sodium_init() first runs.
    static const bool ready = [] {
        randombytes_set_implementation(&randombytes_internal_implementation);
        return sodium_init() >= 0;
    }();
    return ready;
}
