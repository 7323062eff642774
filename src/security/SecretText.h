#pragma once

#include <QString>

namespace SecretText {

// Overwrites the characters of a text that holds a secret and empties it. The characters are
// only overwritten where this copy is their last holder; a buffer still shared with another
// text is left to that text's owner.
void Wipe(QString& text);

}  // namespace SecretText
