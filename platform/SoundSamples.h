#pragma once

// The game's sound effects: fx0.wav..fx30.wav in the media folder, by number.
namespace SoundSample {
constexpr int COUNT = 31;

// Played by the screen.
constexpr int CLEARED = 0;
constexpr int START_WITHOUT_MUSIC = 3;
constexpr int COMBO = 27;
constexpr int GAME_OVER = 30;

// Played by the engine itself.
constexpr int LANDING = 1;
constexpr int VORTEX = 4;
constexpr int REMOVE_ROW = 5;
constexpr int ADD_ROW = 6;
constexpr int MILK_SHAKE = 7;
constexpr int MIRROR = 10;
constexpr int SMALL_BOMB = 11;
constexpr int MAXI_BOMB = 12;
constexpr int LUNAR_GRAVITY = 13;
constexpr int GRAVITY_END = 14;
constexpr int MARS_GRAVITY = 15;
constexpr int LSD = 16;
constexpr int LSD_END = 17;
constexpr int CRAZY_BLOCKS = 18;
constexpr int REMOVE_POWERS = 19;
constexpr int RAIN = 20;
constexpr int COLOUR_REMOVER = 21;
constexpr int RANDOM_COLUMN = 22;
constexpr int ADD_FOUR_ROWS = 23;
constexpr int REMOVE_FOUR_ROWS = 24;
constexpr int XTASY = 25;
constexpr int METEOR = 26;
constexpr int FAST_DROP_KEY = 28;
constexpr int ROTATION = 29;
}  // namespace SoundSample
