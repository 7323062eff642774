#pragma once

#include <sodium.h>

#include "core/StoreCipher.h"

// The program's own key derivation limits for the scope of a test that checks them (the test
// programs otherwise run with the smallest ones, see FastKdf.cpp).
class ProductionKdfLimits {
public:
    ProductionKdfLimits()
    {
        StoreCipher::SetWriteLimitsForTests(
            {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE});
    }
    ~ProductionKdfLimits() { StoreCipher::SetWriteLimitsForTests(m_tests); }
    ProductionKdfLimits(const ProductionKdfLimits&) = delete;
    ProductionKdfLimits& operator=(const ProductionKdfLimits&) = delete;

private:
    StoreCipher::KdfLimits m_tests = StoreCipher::WriteLimits();
};
