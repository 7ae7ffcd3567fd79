/*
 * Buffers and voices draw non-zero handles from one shared counter, which steps over 0 when it
 * wraps.
 */
#include "platform/audio/SilentBackend.h"

namespace ps {

BufferHandle SilentBackend::CreateBuffer(const AudioClip&) { return NextHandle(); }

VoiceHandle SilentBackend::AcquireVoice() { return NextHandle(); }

std::uint32_t SilentBackend::NextHandle() {
    if (nextHandle_ == 0) nextHandle_ = 1;  // 0 means "none"
    return nextHandle_++;
}

}  // namespace ps
