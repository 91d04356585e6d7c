/*
 * Builds a particle system from its file and, once that has succeeded, derives a sound key from
 * the same path and starts that sound if the table has it.
 */
#include "game/scene_base/ParticleSystemQuadEx.h"

#include "engine/base/CreateAutoreleased.h"

#include "game/shell/Common.h"
#include "game/shell/tables/SoundTemplate.h"

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const std::string& file) {
    auto* system = eng::createAutoreleased<ParticleSystemQuadEx>(
        [&](ParticleSystemQuadEx* made) { return made->initWithFile(file); });
    if (system) playSoundEffect(file);
    return system;
}

void ParticleSystemQuadEx::playSoundEffect(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return;
    std::string base = file.substr(slash + 1);
    // The last dot decides: "fx/a.b.plist" gives "Effect:a.b", while a name without a dot stays
    // silent.
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos) return;
    base.erase(dot);
    const std::string key = "Effect:" + base;
    if (!ConfigDataTemplate<SoundTemplate>::hasKey(key)) return;
    Common::sound.play(key); // the audio id is not kept: the sound lives on its own
}
