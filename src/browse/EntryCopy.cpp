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
    return true;
}

}  // namespace EntryCopy
