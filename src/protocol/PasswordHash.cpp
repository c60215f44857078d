#include "protocol/PasswordHash.h"

#include "protocol/CharClass.h"
#include "protocol/Sha1.h"

#include <cstring>

namespace quarnel {
namespace {

// Fixed salt shared with the gateways' firmware: part of the wire format, not a secret.
constexpr char kSalt[] = "PexwibTorqulandVymes";
static_assert(sizeof kSalt - 1 == 20);

} // namespace

void PasswordHash(const char* text, size_t length, uint8_t out[PASSWORD_HASH_SIZE])
{
    if (text == nullptr) {
        length = 0;
    }
    while (length > 0 && IsSpace(text[length - 1])) {
        --length;
    }
    if (length == 0) {
        std::memset(out, 0, PASSWORD_HASH_SIZE);
        return;
    }
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, reinterpret_cast<const uint8_t*>(text), length);
    Sha1Update(context, reinterpret_cast<const uint8_t*>(kSalt), sizeof kSalt - 1);
    Sha1Final(context, out);
}

} // namespace quarnel
