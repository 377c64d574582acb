#pragma once
#include "Dsp.h"
#include "SoundSamples.h"

// The game's sound effects, fx0..fx30, made from nothing but oscillators and noise.
namespace effects {

constexpr int RATE = 44100;
constexpr int COUNT = SoundSample::COUNT;

// Effect `number` (0..30), finished and normalised; empty for other numbers.
dsp::Wave Make(int number);
// What each effect is meant to sound like, for the tool's listing.
const char* Describe(int number);

}  // namespace effects
