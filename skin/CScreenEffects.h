#pragma once
#include <cstdint>

class CRandom;

// What spells do to the local player's view, and the few values of the window side that
// every block sprite and particle reads while it draws. One object, owned by the game
// screen and handed to the sprites by reference. Window thread only.

// Gravity of explosion particles, in pixels per tenth of a second squared.
constexpr double NORMAL_PARTICLE_GRAVITY = 9.81;
constexpr double LUNAR_PARTICLE_GRAVITY = 2.0;
constexpr double MARS_PARTICLE_GRAVITY = 19.0;
// A shaking (Crazy bloX) or circling (Vortex) view stops by itself at these clock values.
constexpr double JITTER_END_CLOCK = 80.0;
constexpr double VORTEX_END_CLOCK = 30.0;

// A view effect that runs on a clock of its own.
struct TimedEffect {
    bool active = false;
    double clock = 0.0;  // seconds; advanced only by block sprites that are dropping
    void Start() { active = true, clock = 0.0; }
    void Stop() { active = false, clock = 0.0; }
};

// Xtasy: every block is drawn with the picture of colour counter % 7.
struct ColourEffect {
    bool active = false;
    int32_t counter = 0;
};

struct CScreenEffects {
    TimedEffect jitter;          // JitterEffect
    TimedEffect vortex;          // VortexEffect
    ColourEffect singleColour;   // SingleColourEffect
    double particleGravity = NORMAL_PARTICLE_GRAVITY;
    double animClock = 0.0;      // seconds: the sum of every frame's step
    bool gameRunning = false;    // a dropping block becomes visible only while set
    int32_t localTable = -1;     // ownTableDisplay: the local player's table, -1 none
};

// The two random helpers of the sprites, on the game's 15-bit generator:
// a + trunc(r * (b - a) / 32768), an integer in [a, b - 1] for b > a;
int32_t RandomInt(CRandom& random, int32_t a, int32_t b);
// a + r / (32767 / (b - a) + 1), a real in [a, b).
double RandomReal(CRandom& random, double a, double b);
