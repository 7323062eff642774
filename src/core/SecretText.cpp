#include "core/SecretText.h"

#include <sodium.h>

#include <cstring>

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

void Reserve(QByteArray& bytes, qsizetype capacity)
{
    if (capacity <= bytes.capacity()) return;
    QByteArray grown;
    grown.reserve(capacity);
    grown.resize(bytes.size());
    if (!bytes.isEmpty()) {
        std::memcpy(grown.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    Wipe(bytes);
    bytes = std::move(grown);
}

}  // namespace SecretText
