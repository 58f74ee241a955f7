#pragma once
// The sound output as a test sees it: a sink installed in the stream
// player that counts the samples of each port and their energy.

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "tovarin.h"

class SoundCounter {
public:
    struct Tally {
        int64_t samples = 0;
        double squares = 0;  // sum of the squared samples
        double absolute = 0;  // sum of the samples' magnitudes
        double Rms() const { return samples ? std::sqrt(squares / double(samples)) : 0.0; }
        double MeanMagnitude() const { return samples ? absolute / double(samples) : 0.0; }
    };

    SoundCounter() { Tovarin_SetSoundSink(&SoundCounter::Take, this); }
    ~SoundCounter() { Tovarin_SetSoundSink(nullptr, nullptr); }
    SoundCounter(const SoundCounter&) = delete;
    SoundCounter& operator=(const SoundCounter&) = delete;

    Tally Of(int32_t port)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tallies[port];
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tallies.clear();
    }
    int32_t LastRate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rate;
    }

private:
    static void TOVARIN_CALL Take(int32_t port, const int16_t* samples, uint32_t count, int32_t rate,
                                  void* user)
    {
        auto* self = static_cast<SoundCounter*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        Tally& t = self->m_tallies[port];
        for (uint32_t i = 0; i < count; ++i) {
            const double s = samples[i];
            t.squares += s * s;
            t.absolute += std::fabs(s);
        }
        t.samples += count;
        self->m_rate = rate;
    }

    std::mutex m_mutex;
    std::map<int32_t, Tally> m_tallies;
    int32_t m_rate = 0;
};
