#include "game/shell/Common.h"

#include "game/shell/tables/ConfigDataTemplate.h"

#include <string>
#include <vector>

ZPAudioControllerT<SoundTemplate> Common::sound;

void Common::loadCommonEffect() {
    // Lis answers a list shared with every other Lis call: take the keys before preloading.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : *ConfigDataTemplate<SoundTemplate>::Lis("Common"))
        keys.push_back(row->key);
    for (const std::string& key : keys)
        sound.preloadOne(key);
}
