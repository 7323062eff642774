#pragma once

#include <functional>

// For tests only: a hook that the save rules call between their checks (the row read, the
// names and the group looked up) and their write, so that a test can change the store there as
// another program might and show that the write's own conditions catch it. The program never
// sets it; an empty hook is not called.
namespace EntrySaveRules::Seam {

void SetBeforeWrite(std::function<void()> hook);

}  // namespace EntrySaveRules::Seam
