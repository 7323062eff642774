#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace SecretText {

// Overwrites the text's characters when this is their only copy, then empties it. A copy
// shared with another string (the clipboard's, say) is left to its other owner.
void Wipe(QString& text);
// The same for bytes.
void Wipe(QByteArray& bytes);
// Makes room for at least `capacity` bytes without Qt's own growth, which may move the bytes
// and free the old copy as it is: they move into a new buffer and the old one is overwritten.
void Reserve(QByteArray& bytes, qsizetype capacity);

// Texts and bytes a list or chooser let go of while a view may still hold a share of them: each
// is overwritten once it is the last copy (the view let go too). One with no buffer of its own
// (an empty text, a literal) holds nothing and is not kept, so fills of any rows leave nothing
// behind to grow.
class LetGo {
public:
    LetGo() = default;
    LetGo(const LetGo&) = delete;
    LetGo& operator=(const LetGo&) = delete;
    // What a view still holds then is left to the view.
    ~LetGo() { WipeLast(); }

    void Keep(QString text);
    void Keep(QByteArray bytes);
    // Overwrites every kept one that is now its last copy; the others wait for the next time.
    void WipeLast();
    // How many still wait.
    size_t Held() const { return m_texts.size() + m_bytes.size(); }

private:
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_bytes;
};

}  // namespace SecretText
