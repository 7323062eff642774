#pragma once

#include <QString>
#include <cstddef>

// Bytes of a secret in libsodium's guarded memory (locked, fenced by guard pages), wiped and
// freed when the object goes. Not copyable: a secret has one owner.
class SecretBytes {
public:
    explicit SecretBytes(size_t size);
    // The UTF-8 form of a typed text, NUL-terminated; the temporary UTF-8 copy is wiped.
    explicit SecretBytes(const QString& text);
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // False when the guarded memory could not be had.
    bool ok() const { return m_data != nullptr; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    const char* chars() const { return reinterpret_cast<const char*>(m_data); }
    size_t size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};
