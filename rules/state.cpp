/*
 * Defines the one shared game state, with its type's starting values.
 */
#include "rules/state.hpp"

GameState Game;
