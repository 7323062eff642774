#include "browse/EntryCopy.h"

#include "platform/Platform.h"

namespace EntryCopy {

bool CopySelectedField(QString App::*field)
{
    App& app = App::Instance();
    // With no fresh copy of the selected entry, the fields would still hold an earlier one.
    if (!app.SelectList()) return false;
    if (field == &App::SelectPw) {
        platform::clipboard().SetSecretText(app.*field);
    } else {
        platform::clipboard().SetText(app.*field);
    }
    // The copy has done its work; a password must not linger in the selected-entry fields.
    app.WipeSelection();
    return true;
}

}  // namespace EntryCopy
