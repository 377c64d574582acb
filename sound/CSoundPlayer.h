#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "CLimiter.h"
#include "CMusicPicker.h"
#include "ISoundSink.h"
#include "SoundLevels.h"
#include "SoundSamples.h"

class CModuleStream;
class CRandom;
struct Mix_Chunk;

// The game's sound: the 31 effects fx0.wav..fx30.wav, decoded once at construction so that a
// request only starts a playback, and the background music, a module file of the media
// folder picked anew at every restart.
//
// Everything is mixed in float and the sum goes through a limiter, so however many effects
// sound together the output stays under -1 dBFS and never clips. Requests for one effect
// that arrive together (every block of a cleared line asks for the same chime) start one
// playback: identical copies started at once only add up to a louder copy.
//
// Play may be called from any thread (window, engine timers, transport, dialogs). Effect
// requests are serialized by the effect lock; music requests by the music lock. When the
// audio device cannot be opened the player stays silent and every request does nothing.
//
// While no effect and no music sounds the device rests (SDL pauses it and mixes nothing);
// a request wakes it.
class CSoundPlayer : public ISoundSink {
public:
    static constexpr int SAMPLE_RATE = 44100;
    // Fast drop and game over must never stack; any other effect sounds at most this often
    // at once.
    static constexpr int MAX_PLAYBACKS = 4;
    static constexpr int SINGLE_PLAYBACK_SAMPLES[] = {28, 30};
    // A request this soon after the same effect started joins that playback.
    static constexpr uint32_t SAME_MOMENT_MS = 30;
    // The game's levels in per cent of the files' own: the music at 127 brings our pieces to
    // about -16 LUFS, and each effect at 47 gives a typical effect's loudest moment about
    // the music's loudness. The player's own levels (SoundLevels) scale these; the limiter
    // keeps what they add up to under the ceiling.
    static constexpr int MUSIC_VOLUME = 127;
    static constexpr int SAMPLE_VOLUME = 100;
    static constexpr int EFFECT_VOLUME = 47;

    CSoundPlayer(std::string mediaFolder, CRandom& random, SoundLevels levels = {});
    ~CSoundPlayer() override;
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    void Play(int kind, int number) override;
    // Takes effect at once, on what is sounding too. Effects switched off fall silent; music
    // at level 0 is not decoded at all until its level comes up again, where it goes on.
    void SetLevels(const SoundLevels& levels);
    SoundLevels Levels() const;

    static int PlaybackLimit(int sample);
    // What the music and each effect are multiplied by at these levels.
    static float MusicGain(const SoundLevels& levels);
    static float EffectGain(const SoundLevels& levels);

    bool AudioOpen() const { return audioOpen; }
    bool SampleLoaded(int sample) const;
    // Playbacks of `sample` sounding right now.
    int PlayingCount(int sample) const;
    // The piece chosen at the last restart ("noname" when the folder had none; empty before
    // the first restart), whether a piece is loaded, and how far into it the music has been
    // decoded (seconds; 0 without music).
    std::string MusicName() const;
    bool MusicPlaying() const;
    double MusicPosition() const;
    // Stereo frames handed to the audio device since it was opened, and the lowest gain the
    // limiter has applied to them (1: it never had to).
    uint64_t MixedFrames() const { return mixedFrames.load(); }
    float DeepestLimiterGain() const { return deepestGain.load(); }
    // Nothing sounds and the device is paused until the next request.
    bool Resting() const;

private:
    void PlaySample(int sample);
    void RestartMusic();
    void StopMusic();
    // Hooks the music into the mix when a piece is loaded and its level is above 0; the
    // caller holds the music lock.
    void AttachMusic();
    static void RenderMusic(void* self, unsigned char* stream, int length);
    static void AfterMix(void* self, unsigned char* stream, int length);
    void Wake();

    const std::string mediaFolder;
    bool audioOpen = false;
    unsigned device = 0;  // the mixer's SDL audio device
    std::array<Mix_Chunk*, SoundSample::COUNT> samples{};
    // Each sample owns a fixed run of mixer channels, as many as it may play at once.
    std::array<int, SoundSample::COUNT> firstChannel{};
    std::array<uint32_t, SoundSample::COUNT> lastStart{};  // SDL ticks, guarded by sampleMutex
    std::array<bool, SoundSample::COUNT> started{};        // guarded by sampleMutex
    mutable std::mutex sampleMutex;
    SoundLevels levels;  // written under both locks, read under either

    mutable std::mutex musicMutex;
    CMusicPicker picker;
    std::string musicName;
    std::unique_ptr<CModuleStream> music;
    bool musicHooked = false;
    std::atomic<bool> musicSounding{false};  // musicHooked, for the audio thread
    std::atomic<float> musicGain{0.0f};
    std::atomic<double> musicPosition{0.0};  // written by the audio thread as it renders

    CLimiter limiter{SAMPLE_RATE};  // audio thread only
    std::atomic<uint64_t> mixedFrames{0};
    std::atomic<float> deepestGain{1.0f};
};
