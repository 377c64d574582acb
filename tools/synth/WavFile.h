#pragma once
#include <string>

#include "Dsp.h"

// Writes a mono 16-bit PCM RIFF/WAVE file. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const dsp::Wave& wave, int rate);
