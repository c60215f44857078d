#pragma once

#include <optional>
#include <string>

namespace quarnel {

class Prompter;

// Whether a secret typed for a gateway - a v1 or v2 password, an access code - can be sent or
// hashed as typed. `typed` holds its Windows-1252 bytes, or none when a character has no such
// form; the user is then told so, in the words of the v1 dialogs. A '?' in its place would give
// the gateway a secret nobody typed, hidden by the masked field. Keeps no copy of the secret.
bool IsStorableSecret(const std::optional<std::string>& typed, Prompter& prompter);

} // namespace quarnel
