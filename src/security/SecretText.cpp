#include "security/SecretText.h"

#include <sodium.h>

namespace SecretText {

void Wipe(QString& text)
{
    // data() on a shared text would copy it first and wipe only the copy.
    if (text.isDetached() && !text.isEmpty()) {
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace SecretText
