#pragma once
// Whether a sound server listens in this session. QtMultimedia plays through
// the PulseAudio server and warns on the terminal at every attempt where none
// runs; its callers ask this first and send their sound nowhere, quietly.

namespace platform {

// Looked up once per process, by the server's socket (PULSE_SERVER set, the
// session's runtime folder, or the system-wide one). Without one, says so
// once in the log (a debug line) and answers false ever after.
bool SoundServerListens();

}  // namespace platform
