#include "CSoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

#include "CModuleStream.h"

namespace {

constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHUNK_FRAMES = 1024;  // about 23 ms of latency at 44.1 kHz

int EffectMixerVolume(const SoundLevels& levels) {
    const int scale = CSoundPlayer::SAMPLE_VOLUME * CSoundPlayer::EFFECT_VOLUME * levels.effects;
    // Half the divisor is added to round to nearest. With levels.effects at 100: 100 * 25 * 100 *
    // 128 is 32000000, which gives 32 of 128.
    return (scale * MIX_MAX_VOLUME + 500000) / 1000000;  // three 0-100 scales
}

}  // namespace

float CSoundPlayer::MusicGain(const SoundLevels& levels) {
    return static_cast<float>(MUSIC_VOLUME * levels.music) / 10000.0f;
}

float CSoundPlayer::EffectGain(const SoundLevels& levels) {
    return static_cast<float>(EffectMixerVolume(levels)) / MIX_MAX_VOLUME;
}

int CSoundPlayer::PlaybackLimit(int sample) {
    for (int single : SINGLE_PLAYBACK_SAMPLES)
        if (sample == single)
            return 1;
    return MAX_PLAYBACKS;
}

CSoundPlayer::CSoundPlayer(std::string folder, CRandom& random, SoundLevels startLevels)
    : mediaFolder(std::move(folder)), levels(startLevels), picker(random) {
    musicGain = MusicGain(levels);
    int channels = 0;
    for (int i = 0; i < SoundSample::COUNT; ++i) {
        firstChannel[static_cast<size_t>(i)] = channels;
        channels += PlaybackLimit(i);
    }

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    // Float samples: a sum of effects above full scale stays intact until the limiter brings
    // it down. No format changes allowed: SDL converts for the device if it must.
    if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_F32SYS, OUTPUT_CHANNELS, CHUNK_FRAMES, nullptr, 0) !=
        0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audioOpen = true;
    // SDL_mixer does not say which device it opened; it is the one open device of ours.
    for (SDL_AudioDeviceID id = 1; id < 16 && !device; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            device = id;
    Mix_AllocateChannels(channels);
    Mix_Volume(-1, EffectMixerVolume(levels));
    for (int i = 0; i < SoundSample::COUNT; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "fx%d.wav", i);
        samples[static_cast<size_t>(i)] = Mix_LoadWAV((mediaFolder + "/" + name).c_str());
    }
    Mix_SetPostMix(&CSoundPlayer::AfterMix, this);
}

CSoundPlayer::~CSoundPlayer() {
    if (!audioOpen)
        return;
    {
        std::scoped_lock lock(musicMutex);
        Mix_HookMusic(nullptr, nullptr);
        music.reset();
    }
    // Channels stop before their chunks are freed, since a sounding channel still reads its chunk.
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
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

void CSoundPlayer::SetLevels(const SoundLevels& wanted) {
    SoundLevels next = wanted;
    next.music = std::clamp(next.music, 0, SoundLevels::FULL);
    next.effects = std::clamp(next.effects, 0, SoundLevels::FULL);
    // Both locks are taken together without risk of deadlock. Holding both here is what lets
    // readers of `levels` hold just one.
    std::scoped_lock lock(sampleMutex, musicMutex);
    levels = next;
    musicGain = MusicGain(levels);
    // The levels are kept even without a device, so Levels() still reports them.
    if (!audioOpen)
        return;
    Mix_Volume(-1, EffectMixerVolume(levels));
    if (!levels.effectsOn)
        Mix_HaltChannel(-1);
    AttachMusic();
}

SoundLevels CSoundPlayer::Levels() const {
    std::scoped_lock lock(sampleMutex);
    return levels;
}

bool CSoundPlayer::SampleLoaded(int sample) const {
    return sample >= 0 && sample < SoundSample::COUNT && samples[static_cast<size_t>(sample)];
}

int CSoundPlayer::PlayingCount(int sample) const {
    if (!audioOpen || sample < 0 || sample >= SoundSample::COUNT)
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
    if (!levels.effectsOn || levels.effects == 0)
        return;
    const size_t s = static_cast<size_t>(sample);
    const uint32_t now = SDL_GetTicks();
    const int first = firstChannel[s];
    if (started[s] && now - lastStart[s] < SAME_MOMENT_MS && PlayingCount(sample) > 0)
        return;
    for (int ch = first; ch < first + PlaybackLimit(sample); ++ch) {
        if (!Mix_Playing(ch)) {
            Mix_PlayChannel(ch, samples[s], 0);
            Wake();
            started[s] = true;
            lastStart[s] = now;
            return;
        }
    }
    // every allowed copy is sounding: the request is dropped
}

void CSoundPlayer::RenderMusic(void* self, unsigned char* stream, int length) {
    auto* player = static_cast<CSoundPlayer*>(self);
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * OUTPUT_CHANNELS);
    // The mixer holds its audio lock while calling this, and the music is only swapped
    // after unhooking, which takes the same lock: `music` cannot change under us.
    player->music->Render(reinterpret_cast<float*>(stream), frames, SAMPLE_RATE,
                          player->musicGain.load());
    player->musicPosition = player->music->PositionSeconds();
}

void CSoundPlayer::AfterMix(void* self, unsigned char* stream, int length) {
    auto* player = static_cast<CSoundPlayer*>(self);
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * OUTPUT_CHANNELS);
    player->limiter.Process(reinterpret_cast<float*>(stream), frames);
    player->deepestGain = std::min(player->deepestGain.load(), player->limiter.TakeDeepestGain());
    player->mixedFrames += frames;
    // The mixer holds the device's lock here, and a request takes it to start its sound
    // before it wakes the device: a sound started meanwhile is seen playing, and a rest
    // begun just before a request is ended by it.
    if (player->device && player->limiter.Silent() && !player->musicSounding && Mix_Playing(-1) == 0)
        SDL_PauseAudioDevice(player->device, 1);
}

void CSoundPlayer::Wake() {
    if (device)
        SDL_PauseAudioDevice(device, 0);
}

bool CSoundPlayer::Resting() const {
    return device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
}

void CSoundPlayer::AttachMusic() {
    const bool wanted = music && levels.music > 0;
    if (wanted == musicHooked)
        return;
    Mix_HookMusic(wanted ? &CSoundPlayer::RenderMusic : nullptr, wanted ? this : nullptr);
    musicHooked = wanted;
    musicSounding = wanted;
    if (wanted)
        Wake();
}

void CSoundPlayer::RestartMusic() {
    std::scoped_lock lock(musicMutex);
    if (musicHooked)
        Mix_HookMusic(nullptr, nullptr);
    musicHooked = musicSounding = false;
    music.reset();
    musicPosition = 0.0;
    musicName = picker.Pick(mediaFolder);
    if (!audioOpen || musicName == CMusicPicker::NO_MUSIC)
        return;
    music = CModuleStream::Load(mediaFolder + "/" + musicName);
    AttachMusic();
}

void CSoundPlayer::StopMusic() {
    std::scoped_lock lock(musicMutex);
    if (musicHooked)
        Mix_HookMusic(nullptr, nullptr);
    musicHooked = musicSounding = false;
    music.reset();
}

std::string CSoundPlayer::MusicName() const {
    std::scoped_lock lock(musicMutex);
    return musicName;
}

bool CSoundPlayer::MusicPlaying() const {
    std::scoped_lock lock(musicMutex);
    // Means loaded, not audible: it stays true while the music level is 0.
    return music != nullptr;
}

double CSoundPlayer::MusicPosition() const {
    std::scoped_lock lock(musicMutex);
    return music ? musicPosition.load() : 0.0;
}
