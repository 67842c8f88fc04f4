// The PC speaker through SDL audio: a square wave at the tone's frequency where
// an audio device opens, silence where none does.
//
// The device is opened by the first tone and let go again when the speaker has
// been off for a while (an open device keeps an audio thread awake). A machine
// where no device opens is asked only once.
//
// Offers: SdlSpeakerTone, SdlSpeakerRest, SdlSpeakerClose, SdlSquareWave, and for
// tests SdlSpeakerHasDevice, SdlSpeakerPlaying.
#pragma once

#include <chrono>
#include <cstdint>

void SdlSpeakerTone(int hz);  // 0: off
// Lets the device go when the speaker has been off long enough by `now`.
void SdlSpeakerRest(std::chrono::steady_clock::time_point now);
void SdlSpeakerClose();

bool SdlSpeakerHasDevice();
int SdlSpeakerPlaying();

// The wave itself: `count` samples at `rate` per second of a square wave at hz
// (silence for 0), going on from `phase` (0..1), which it advances.
void SdlSquareWave(int hz, int rate, std::int16_t* samples, int count, double& phase);
