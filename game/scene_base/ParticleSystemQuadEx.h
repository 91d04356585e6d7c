// ParticleSystemQuadEx: the game's particle effect, an engine quad particle system read from a
// property-list file that plays its own sound when it is made.
//
// The sound is the sound table's row "Effect:" + the file's base name ("particles/change01.plist"
// sounds "Effect:change01"), so an effect gets a sound by naming a row after its file and by
// nothing else. The sound is on its own from the moment it starts: the system keeps no audio id,
// and removing or pausing the system does not stop it. A path without a folder has no base name
// in this sense and stays silent.
#pragma once

#include "engine/particles/ParticleSystemQuad.h"

#include <string>

class ParticleSystemQuadEx : public eng::ParticleSystemQuad {
  public:
    // Autoreleased, no position, parent or removal rule set; null (and no sound) when the file
    // cannot be read.
    static ParticleSystemQuadEx* create(const std::string& file);
    // Plays the file's row, if the table has one.
    static void playSoundEffect(const std::string& file);
};
