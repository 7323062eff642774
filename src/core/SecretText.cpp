#include "core/SecretText.h"

#include <sodium.h>

namespace SecretText {

void Wipe(QString& text)
{
    // data() of a shared text would make a fresh copy and wipe only that.
    if (text.isDetached() && !text.isEmpty()) {
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}

void Wipe(QByteArray& bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty()) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    bytes = QByteArray();
}

}  // namespace SecretText
