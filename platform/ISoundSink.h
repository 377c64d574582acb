#pragma once

// Sound requests: kind 1 plays effect `number` (0..30), kind 2 (re)starts the music,
// kind 3 stops it. Other kinds do nothing. May be called from any thread.
class ISoundSink {
public:
    static constexpr int PLAY_SAMPLE = 1;
    static constexpr int START_MUSIC = 2;
    static constexpr int STOP_MUSIC = 3;

    virtual ~ISoundSink() = default;
    virtual void Play(int kind, int number) = 0;
};

// For headless runs and until a sound device exists.
class CSilentSound : public ISoundSink {
public:
    void Play(int, int) override {}
};
