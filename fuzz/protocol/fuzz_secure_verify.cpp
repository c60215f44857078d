// The receiving side of secure frames on arbitrary datagrams: slot and lengths come from the
// bytes, so the check must stay inside them whatever they claim.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocol/SecureFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quarnel;
    static FrameContext context;
    static const bool loaded = [] {
        // The keys of the seed frames, a zero key and a key set, so that seeds get past the code.
        static const uint8_t session[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        static const uint8_t password[16] = {0x7f, 0xba, 0xb6, 0x2a, 0x04, 0x4d, 0xf8, 0x3f,
                                             0xbe, 0x4d, 0x54, 0xe5, 0xec, 0x49, 0xfc, 0xbc};
        static const uint8_t zero[16] = {};
        static const uint8_t keySet[36] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x7f, 0xba};
        return KeySlotLoad(context, SLOT_SESSION, session) == 0 &&
               KeySlotLoad(context, SLOT_PASSWORD, password) == 0 &&
               KeySlotLoad(context, SLOT_KEYS, keySet) == 0 && KeySlotLoad(context, SLOT_FIXED, zero) == 0;
    }();
    if (!loaded) {
        std::abort();
    }

    // The tool's frames: clear part = slot byte; now = the seeds' session value.
    std::vector<uint8_t> frame(data, data + size);
    SecureFrameCheck check;
    const SecureCheck result = FrameReceiveSecure(context, frame.data(), frame.size(), 0x5F5E1000, &check);
    if (result == SECURE_OK || result == SECURE_STALE) {
        const uint8_t* end = frame.data() + frame.size();
        if (check.data < frame.data() || check.data + check.dataLength > end) {
            std::abort();
        }
    }

    // Any clear length, taken from the last byte.
    if (size > 0) {
        frame.assign(data, data + size);
        SecureFrameCheck other;
        FrameVerifySecure(context, other, frame.data(), frame.size(), data[size - 1], 1 + data[size - 1] % 4,
                          1000);
    }
    return 0;
}
