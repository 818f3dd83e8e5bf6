#pragma once
// Registers what the games and tools feature makes by name: its shared data sources (for the
// app manager), its nibs and its pages. Safe to call more than once.
void registerGames();
