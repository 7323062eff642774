/*
 * Allocates each buffer with one byte more than the secret and keeps that byte out of size(), so
 * chars() ends in a zero byte even when all size() bytes are filled.
 */
#include "core/SecretBytes.h"

#include <sodium.h>

#include <QByteArray>
#include <cstring>

#include "core/Sodium.h"

SecretBytes::SecretBytes(size_t size) : m_size(size)
{
    // Returning here leaves m_data null while m_size already holds the requested size, so ok() has
    // to be tested before size() is relied on.
    if (!SodiumReady()) return;
    m_data = static_cast<unsigned char*>(sodium_malloc(size + 1));
    if (m_data != nullptr) sodium_memzero(m_data, size + 1);
}

SecretBytes::SecretBytes(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    m_size = static_cast<size_t>(utf8.size());
    if (SodiumReady()) m_data = static_cast<unsigned char*>(sodium_malloc(m_size + 1));
    if (m_data != nullptr) {
        std::memcpy(m_data, utf8.constData(), m_size);
        m_data[m_size] = '\0';
    }
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
}

// sodium_free wipes the bytes before it gives the pages back.
SecretBytes::~SecretBytes() { sodium_free(m_data); }
