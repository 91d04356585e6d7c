// STAND-IN for the keyed sound controller's play by key (`Common::sound.play(key)`), which does
// not exist yet. The scene pieces here call keyedSoundPlay where they play a sound by key; once the
// controller is built, each call becomes `Common::sound.play(key)` and this file goes.
//
// What it does meanwhile: a key without a row of the sound table plays nothing and answers -1;
// otherwise the row's first file is registered with the framework's sound layer (once) and played
// with the row's loop flag and volume. Pick modes, delays, durations and blockers are the
// controller's and are not applied here. Engine thread only.
#pragma once

#include <string>
#include <vector>

// The audio id, or -1.
int keyedSoundPlay(const std::string& key);

// The keys asked for since the last reset, in order (also keys without a row; the latest 256 at
// most), for tests.
const std::vector<std::string>& keyedSoundRequests();
void keyedSoundResetRequests();
