#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "CMusicPicker.h"
#include "ISoundSink.h"

class CModuleStream;
class CRandom;
struct Mix_Chunk;

// The game's sound: the 31 effects fx0.wav..fx30.wav, decoded once at construction so that a
// request only starts a playback, and the background music, a module file of the media
// folder picked anew at every restart.
//
// Play may be called from any thread (window, engine timers, transport, dialogs). Effect
// requests only read the effect table written by the constructor; music requests are
// serialized by the music lock. When the audio device cannot be opened the player stays
// silent and every request does nothing.
class CSoundPlayer : public ISoundSink {
public:
    static constexpr int SAMPLE_COUNT = 31;
    static constexpr int SAMPLE_RATE = 44100;
    // Fast drop and game over must never stack; everything else may sound 15 times at once.
    static constexpr int MAX_PLAYBACKS = 15;
    static constexpr int SINGLE_PLAYBACK_SAMPLES[] = {28, 30};
    // Levels on the game's 0-100 scale: music 30, effects 100 overall with 25 per playback.
    static constexpr int MUSIC_VOLUME = 30;
    static constexpr int SAMPLE_VOLUME = 100;
    static constexpr int EFFECT_VOLUME = 25;

    CSoundPlayer(std::string mediaFolder, CRandom& random);
    ~CSoundPlayer() override;
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    void Play(int kind, int number) override;

    static int PlaybackLimit(int sample);

    bool AudioOpen() const { return audioOpen; }
    bool SampleLoaded(int sample) const;
    // Playbacks of `sample` sounding right now.
    int PlayingCount(int sample) const;
    // The piece chosen at the last restart ("noname" when the folder had none; empty before
    // the first restart) and whether music is playing now.
    std::string MusicName() const;
    bool MusicPlaying() const;

private:
    void PlaySample(int sample);
    void RestartMusic();
    void StopMusic();
    static void RenderMusic(void* self, unsigned char* stream, int length);

    const std::string mediaFolder;
    bool audioOpen = false;
    std::array<Mix_Chunk*, SAMPLE_COUNT> samples{};
    // Each sample owns a fixed run of mixer channels, as many as it may play at once.
    std::array<int, SAMPLE_COUNT> firstChannel{};
    std::mutex sampleMutex;

    mutable std::mutex musicMutex;
    CMusicPicker picker;
    std::string musicName;
    std::unique_ptr<CModuleStream> music;
};
