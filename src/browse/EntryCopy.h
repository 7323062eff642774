#pragma once

#include "app/App.h"

// The copy commands of the menus and the copy button: one field of the entry selected in the
// entry list, refreshed from the store by its rowid.
namespace EntryCopy {

// Puts the field on the clipboard, the password as a secret. Copies nothing, and answers
// false, when no entry is selected or its row could not be read or is gone.
bool CopySelectedField(QString App::*field);

}  // namespace EntryCopy
