#include "CSoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "CModuleStream.h"

namespace {

constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHUNK_FRAMES = 1024;  // about 23 ms of latency at 44.1 kHz

int ToMixerVolume(int scale100) {
    return (scale100 * MIX_MAX_VOLUME + 50) / 100;
}

}  // namespace

int CSoundPlayer::PlaybackLimit(int sample) {
    for (int single : SINGLE_PLAYBACK_SAMPLES)
        if (sample == single)
            return 1;
    return MAX_PLAYBACKS;
}

CSoundPlayer::CSoundPlayer(std::string folder, CRandom& random)
    : mediaFolder(std::move(folder)), picker(random) {
    int channels = 0;
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        firstChannel[static_cast<size_t>(i)] = channels;
        channels += PlaybackLimit(i);
    }

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    // No format changes allowed: the music renderer writes 16-bit stereo at 44.1 kHz and SDL
    // converts for the device if it must.
    if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, OUTPUT_CHANNELS, CHUNK_FRAMES, nullptr, 0) !=
        0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audioOpen = true;
    Mix_AllocateChannels(channels);

    const int volume = ToMixerVolume(SAMPLE_VOLUME * EFFECT_VOLUME / 100);
    Mix_Volume(-1, volume);
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "fx%d.wav", i);
        samples[static_cast<size_t>(i)] = Mix_LoadWAV((mediaFolder + "/" + name).c_str());
    }
}

CSoundPlayer::~CSoundPlayer() {
    if (!audioOpen)
        return;
    {
        std::scoped_lock lock(musicMutex);
        Mix_HookMusic(nullptr, nullptr);
        music.reset();
    }
    Mix_HaltChannel(-1);
    for (Mix_Chunk*& chunk : samples) {
        if (chunk)
            Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CSoundPlayer::Play(int kind, int number) {
    switch (kind) {
        case PLAY_SAMPLE:
            PlaySample(number);
            break;
        case START_MUSIC:
            RestartMusic();
            break;
        case STOP_MUSIC:
            StopMusic();
            break;
        default:
            break;
    }
}

bool CSoundPlayer::SampleLoaded(int sample) const {
    return sample >= 0 && sample < SAMPLE_COUNT && samples[static_cast<size_t>(sample)];
}

int CSoundPlayer::PlayingCount(int sample) const {
    if (!audioOpen || sample < 0 || sample >= SAMPLE_COUNT)
        return 0;
    const int first = firstChannel[static_cast<size_t>(sample)];
    int count = 0;
    for (int ch = first; ch < first + PlaybackLimit(sample); ++ch)
        if (Mix_Playing(ch))
            ++count;
    return count;
}

void CSoundPlayer::PlaySample(int sample) {
    if (!SampleLoaded(sample))
        return;
    // One caller at a time looks for a free channel, so two threads never pick the same one.
    std::scoped_lock lock(sampleMutex);
    const int first = firstChannel[static_cast<size_t>(sample)];
    for (int ch = first; ch < first + PlaybackLimit(sample); ++ch) {
        if (!Mix_Playing(ch)) {
            Mix_PlayChannel(ch, samples[static_cast<size_t>(sample)], 0);
            return;
        }
    }
    // every allowed copy is sounding: the request is dropped
}

void CSoundPlayer::RenderMusic(void* self, unsigned char* stream, int length) {
    auto* player = static_cast<CSoundPlayer*>(self);
    const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * OUTPUT_CHANNELS);
    // The mixer holds its audio lock while calling this, and the music is only swapped
    // after unhooking, which takes the same lock: `music` cannot change under us.
    player->music->Render(reinterpret_cast<int16_t*>(stream), frames, SAMPLE_RATE,
                          MUSIC_VOLUME / 100.0f);
}

void CSoundPlayer::RestartMusic() {
    std::scoped_lock lock(musicMutex);
    if (audioOpen)
        Mix_HookMusic(nullptr, nullptr);
    music.reset();
    musicName = picker.Pick(mediaFolder);
    if (!audioOpen || musicName == CMusicPicker::NO_MUSIC)
        return;
    music = CModuleStream::Load(mediaFolder + "/" + musicName);
    if (music)
        Mix_HookMusic(&CSoundPlayer::RenderMusic, this);
}

void CSoundPlayer::StopMusic() {
    std::scoped_lock lock(musicMutex);
    if (audioOpen)
        Mix_HookMusic(nullptr, nullptr);
    music.reset();
}

std::string CSoundPlayer::MusicName() const {
    std::scoped_lock lock(musicMutex);
    return musicName;
}

bool CSoundPlayer::MusicPlaying() const {
    std::scoped_lock lock(musicMutex);
    return music != nullptr;
}
