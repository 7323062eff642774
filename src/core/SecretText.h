#pragma once

#include <QByteArray>
#include <QString>

namespace SecretText {

// Overwrites the text's characters when this is their only copy, then empties it. A copy
// shared with another string (the clipboard's, say) is left to its other owner.
void Wipe(QString& text);
// The same for bytes.
void Wipe(QByteArray& bytes);

}  // namespace SecretText
