#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Where the entries store lies and in which form, for tests that rename the data folder while
// the program runs: in the folder, or a link to a vault elsewhere (which may be renamed too);
// plain, or sealed (a save replaces a sealed store's file by a new one).
struct StoreLayout {
    const char* name;
    bool linked;
    bool sealed;
    bool vaultMoved = false;
};

inline void PrintTo(const StoreLayout& layout, std::ostream* out) { *out << layout.name; }

inline std::string StoreLayoutName(const ::testing::TestParamInfo<StoreLayout>& info)
{
    return info.param.name;
}

inline const std::vector<StoreLayout> StoreLayouts{
    {"PlainInFolder", false, false},
    {"SealedInFolder", false, true},
    {"PlainLinked", true, false},
    {"SealedLinked", true, true},
};
