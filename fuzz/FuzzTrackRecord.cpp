// Any bytes as a record file: a record or "not a record", never a crash, a
// hang, a leak or an allocation sized by the input. What reads as a record
// must write back to a message that reads as the same record.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/platform/Nrbf.h"
#include "game/track/TrackRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)engine::nrbf::Read(bytes);
    auto record = KartGame::Track::DecodeTrackRecord(bytes);
    if (!record) return 0;
    if (std::isnan(record->time) || record->time < 0) std::abort();
    auto again = KartGame::Track::DecodeTrackRecord(KartGame::Track::EncodeTrackRecord(*record));
    if (!again || !(*again == *record)) std::abort();
    return 0;
}
