// Decodes arbitrary bytes as the status of a v1 status reply and renders every text the list shows;
// reads them as a whole v1 answer and key reply too.
#include "device/V1Messages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto record = quarnel::DecodeV1Status(data, size);
    const size_t total =
        record->GetTypeName().size() + record->GetSoftwareText().size() + record->GetRevisionText().size() +
        record->GetMacText().size() + record->GetIpText().size() + record->GetNetmaskText().size() +
        record->GetGatewayText().size() + record->GetPortText().size() + record->GetUptimeText().size() +
        record->GetEncryptionText().size() + record->m_description.size();
    if (record->m_description.size() > 32 || total == 0) {
        __builtin_trap();
    }
    const auto key = quarnel::DecodeV1KeyReply(data, size);
    if (key && key->size() > quarnel::V1_KEY_TEXT_LENGTH) {
        __builtin_trap();
    }
    (void)quarnel::ReadV1Frame(data, size);
    return 0;
}
