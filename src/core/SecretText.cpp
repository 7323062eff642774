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

namespace {

// False while another holds a share; a value with no buffer of its own is done.
template <class Text>
bool wipedIfLast(Text& text)
{
    if (text.data_ptr().d_ptr() != nullptr && !text.isDetached()) return false;
    Wipe(text);
    return true;
}

template <class Text>
void keep(std::vector<Text>& kept, Text text)
{
    if (text.data_ptr().d_ptr() != nullptr) kept.push_back(std::move(text));
}

template <class Text>
void wipeLast(std::vector<Text>& kept)
{
    std::erase_if(kept, [](Text& text) { return wipedIfLast(text); });
}

}  // namespace

void LetGo::Keep(QString text) { keep(m_texts, std::move(text)); }

void LetGo::Keep(QByteArray bytes) { keep(m_bytes, std::move(bytes)); }

void LetGo::WipeLast()
{
    wipeLast(m_texts);
    wipeLast(m_bytes);
}

}  // namespace SecretText
