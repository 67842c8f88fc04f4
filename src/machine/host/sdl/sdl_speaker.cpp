// The speaker: SDL's audio thread plays a square wave; the device is paused while
// the speaker is off, and closed when it has been off for a while.
#include "machine/host/sdl/sdl_speaker.h"

#include <SDL.h>

#include <atomic>

#include "machine/host/sdl/sdl_quiet.h"

namespace {

constexpr std::int16_t Amplitude = 6000;  // well below full scale: a beep, not a blast
constexpr auto RestAfter = std::chrono::seconds(2);

bool Tried = false;  // one attempt per run to start audio: a machine without sound stays silent
bool AudioStarted = false;
SDL_AudioDeviceID Device = 0;
int SampleRate = 0;  // of the open device
std::atomic<int> Hz{0};
std::chrono::steady_clock::time_point OffSince;
double Phase = 0.0;  // audio thread only

void Fill(void*, Uint8* stream, int length) {
  SdlSquareWave(Hz.load(std::memory_order_relaxed), SampleRate, reinterpret_cast<std::int16_t*>(stream),
                length / static_cast<int>(sizeof(std::int16_t)), Phase);
}

void Open() {
  if (Device != 0) return;
  if (!AudioStarted) {
    if (Tried) return;
    Tried = true;
    const SdlQuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    AudioStarted = true;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a short beep starts and stops on time
  want.callback = Fill;
  SDL_AudioSpec have{};
  const SdlQuietStderr quiet;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (Device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
    return;
  }
  SampleRate = have.freq;
}

void CloseDevice() {
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
}

}  // namespace

void SdlSpeakerTone(int hz) {
  if (hz > 0) Open();
  Hz.store(hz > 0 ? hz : 0, std::memory_order_relaxed);
  if (hz <= 0) OffSince = std::chrono::steady_clock::now();
  if (Device != 0) SDL_PauseAudioDevice(Device, hz > 0 ? 0 : 1);
}

void SdlSpeakerRest(std::chrono::steady_clock::time_point now) {
  if (Device != 0 && Hz.load() == 0 && now - OffSince >= RestAfter) CloseDevice();
}

void SdlSpeakerClose() {
  Hz.store(0);
  CloseDevice();
  if (AudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  AudioStarted = false;
}

bool SdlSpeakerHasDevice() { return Device != 0; }

int SdlSpeakerPlaying() { return Device != 0 ? Hz.load() : 0; }

void SdlSquareWave(int hz, int rate, std::int16_t* samples, int count, double& phase) {
  const double step = hz > 0 && rate > 0 ? static_cast<double>(hz) / rate : 0.0;
  for (int i = 0; i < count; ++i) {
    samples[i] = step > 0.0 ? (phase < 0.5 ? Amplitude : static_cast<std::int16_t>(-Amplitude)) : 0;
    phase += step;
    phase -= static_cast<double>(static_cast<long>(phase));
  }
}
