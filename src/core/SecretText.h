#pragma once

#include <QByteArray>
#include <QString>

namespace SecretText {

// Overwrites the text's characters when this is their only copy, then empties it. A copy
// shared with another string (the clipboard's, say) is left to its other owner.
void Wipe(QString& text);
// The same for bytes.
void Wipe(QByteArray& bytes);
// Makes room for at least `capacity` bytes without Qt's own growth, which may move the bytes
// and free the old copy as it is: they move into a new buffer and the old one is overwritten.
void Reserve(QByteArray& bytes, qsizetype capacity);

}  // namespace SecretText
