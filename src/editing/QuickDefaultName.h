#pragma once

#include <QString>

// The default name of a new entry: "Name" and seven random digits, the first six of which
// make a number that does not begin with 0 ("Name" + one digit + 100000..999999).
QString QuickDefaultName();
