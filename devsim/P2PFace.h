#pragma once
// Family 5: the device protocol's login, streams and LAN search, as family 0
// speaks them, but stream blocks are bare and carry their kind in the
// StreamData data-type word: 0 key frame, 1 other frame, 2 the last frame
// before a key frame (nothing refers to it), 3 audio (the live streams'
// tone block as G.711 A-law, one per frame time), 7 the stream's
// description text (first block of a stream).

#include "ProtocolFace.h"

namespace devsim {

class P2PFace : public ProtocolFace {
public:
    using ProtocolFace::ProtocolFace;

    enum BlockKind : int32_t {
        kKeyFrame = 0,
        kVideoFrame = 1,
        kLastFrame = 2,
        kAudio = 3,
        kDescription = 7,
    };

protected:
    void StreamPayloads(uint32_t stream, const Clip& clip, size_t index, int64_t number, time_t when,
                        std::vector<std::vector<uint8_t>>* payloads) override;
    std::vector<uint8_t> SoundPayload(uint32_t stream, uint8_t codec) override;
};

}  // namespace devsim
