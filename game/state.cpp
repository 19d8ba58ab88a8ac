/*
 * Defines the single process-wide game state object, kept in static storage.
 */
#include "game/state.hpp"

GameState Game;
