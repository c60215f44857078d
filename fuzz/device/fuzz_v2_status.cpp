// Parses arbitrary bytes as a v2 frame (from the byte after the magic), renders the record's texts and
// checks that its parameter set survives a decode and re-encode unchanged.
#include "device/ComProtocolVer2.h"
#include "device/ParameterElements.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto [header, consumed, record] = quarnel::ComProtocolVer2::ParseFrame(data, size);
    (void)header;
    if (consumed > size) {
        __builtin_trap();
    }
    if (!record) {
        return 0;
    }
    const size_t texts = record->GetTypeName().size() + record->GetIdText().size() +
                         record->GetSoftwareText().size() + record->GetUptimeText().size() +
                         record->GetRegAddressText().size() + record->GetDns1Text().size();
    if (texts == 0) {
        __builtin_trap();
    }

    // A record whose texts do not fit a parameter set is refused, never cut; one that fits
    // comes back unchanged.
    const std::optional<std::vector<uint8_t>> encoded = quarnel::EncodeParameterSet(*record);
    if (encoded) {
        quarnel::GatewayRecordV2 decoded;
        if (quarnel::DecodeElements(decoded, encoded->data(), encoded->size()) != encoded->size() ||
            quarnel::EncodeParameterSet(decoded) != encoded) {
            __builtin_trap();
        }
    }
    return 0;
}
