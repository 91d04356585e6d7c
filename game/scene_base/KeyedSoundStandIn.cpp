/*
 * Plays the first file of a key's sound row and notes each requested key, before looking it up, in
 * one shared list that callers can read and clear.
 */
#include "game/scene_base/KeyedSoundStandIn.h"

#include "framework/services/XKUtils.h"
#include "game/shell/tables/SoundTemplate.h"

namespace {
constexpr size_t kMaxRequests = 256;

std::vector<std::string>& requests() {
    static std::vector<std::string> list;
    return list;
}
} // namespace

int keyedSoundPlay(const std::string& key) {
    std::vector<std::string>& list = requests();
    // At 256 keys the oldest 128 go, so the list then holds 129 with the new one.
    if (list.size() >= kMaxRequests) list.erase(list.begin(), list.begin() + kMaxRequests / 2); // stays small
    list.push_back(key);
    const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::getRow(key);
    if (!row) return -1;
    // Only the part before the first colon counts: "a:b" gives "a", and text without a colon is
    // kept whole.
    const std::string file = row->files.substr(0, row->files.find(':'));
    if (file.empty()) return -1;
    XKUtils::addEffectOnce(file);
    return XKUtils::playEffect(XKUtils::getEffectKeyByFileName(file), row->loop, row->volume);
}

const std::vector<std::string>& keyedSoundRequests() { return requests(); }

void keyedSoundResetRequests() { requests().clear(); }
