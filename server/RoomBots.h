#pragma once
#include <string>

#include "CRoom.h"

// The rooms' computer players: the game's own bots (a real engine played by the bot brain,
// joined over ENet like a person), named "Ada (bot 3)" after their level.
RoomBotFactory GameBots();
std::string GameBotName(int index, int level);
