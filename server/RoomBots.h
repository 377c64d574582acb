#pragma once
#include <string>

#include "CRoom.h"

// The rooms' computer players: the game's own bots (a real engine played by the bot brain,
// sat at the room's game in this process, with the messages a person's engine exchanges
// over ENet), named "Ada (bot 3)" after their level.
RoomBotFactory GameBots();
std::string GameBotName(int index, int level);
