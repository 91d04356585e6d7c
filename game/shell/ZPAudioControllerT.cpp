// Contents:
//   1. life (the tick's registration)
//   2. play
//   3. the tick
//   4. queries and stops
//   5. preloading and file picks
//   6. background music
#include "game/shell/ZPAudioControllerT.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "framework/services/XKUtils.h"
#include "game/shell/tables/ConfigDataTemplate.h"
#include "game/shell/tables/SoundTemplate.h"

namespace {
const char* const kTickKey = "ZPAudioControllerT::tick";
constexpr float kTickInterval = 0.1f;
} // namespace

// ---- 1. life --------------------------------------------------------------------------------------
template <class Table> ZPAudioControllerT<Table>::~ZPAudioControllerT() {
    // The director is never destroyed, so its scheduler is still there when a static controller
    // goes away at process exit.
    if (!tickScheduled) return;
    if (eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler()) scheduler->unschedule(kTickKey, this);
}

// The first play seeds the random generator and registers the tick for the rest of the process.
// A director reset (between tests) drops every registration, so a later play registers it again.
template <class Table> void ZPAudioControllerT<Table>::ensureTick() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!tickScheduled) XKUtils::randomize();
    if (scheduler && (!tickScheduled || !scheduler->isScheduled(kTickKey, this))) {
        scheduler->schedule([this](float dt) { tick(dt); }, this, kTickInterval, eng::Scheduler::REPEAT_FOREVER, 0.0f,
                            false, kTickKey);
    }
    tickScheduled = true;
}

// ---- 2. play ----------------------------------------------------------------------------------------
template <class Table> int ZPAudioControllerT<Table>::play(const std::string& key) {
    Table* row = ConfigDataTemplate<Table>::getRow(key);
    if (!row) return -1;
    return play(key, row->duration, row->delay, row->loop, row, row->volume);
}

template <class Table>
int ZPAudioControllerT<Table>::play(const std::string& key, float duration, float delay, bool loop, Table* row,
                                    float volume) {
    ensureTick();
    if (!row) row = ConfigDataTemplate<Table>::getRow(key);
    if (!row) return -1;

    // A blocker sounds while its timed window is open or its last sound plays or is paused; a
    // blocker key that has no record (never played this scene, or not in the table) never blocks.
    if (!row->blockers.empty()) {
        std::vector<std::string> blockers;
        split(row->blockers, ",", blockers);
        for (const std::string& blocker : blockers) {
            auto it = conParams.find(blocker);
            if (it == conParams.end()) continue;
            if (it->second.state == ConParam::Timed) return -1;
            if (XKUtils::isEffectPlayingOrPaused(it->second.effectId)) return -1;
        }
    }

    preloadOne(key);
    const std::string path = getSoundFilePath(key, row);
    ConParam* record = getFreeConParam(key);
    record->state = delay > 0 ? ConParam::Delayed : duration > 0 ? ConParam::Timed : ConParam::Idle;
    record->effectKey = XKUtils::getEffectKeyByFileName(path);
    record->loop = loop;
    record->durationLeft = duration;
    record->delayLeft = delay;
    record->volume = volume;
    // The new play is not part of a pause that halted the key's earlier one.
    record->halted = false;

    // A delayed start answers the previous start's id; the tick replaces it when the sound starts.
    if (record->state == ConParam::Delayed) return record->effectId;
    const int id = startSound(*record);
    if (record->state == ConParam::Idle) record->state = ConParam::Settled;
    return id;
}

template <class Table> int ZPAudioControllerT<Table>::startSound(ConParam& record) {
    record.effectId = XKUtils::playEffect(record.effectKey, record.loop, record.volume);
    return record.effectId;
}

// ---- 3. the tick ------------------------------------------------------------------------------------
// Delays and windows are honoured to the tick's resolution. Blockers are not looked at here: a
// delayed start happens even when one of its blockers started meanwhile.
template <class Table> void ZPAudioControllerT<Table>::tick(float dt) {
    for (auto& entry : conParams) {
        ConParam& record = entry.second;
        if (record.halted) continue;
        if (record.state == ConParam::Delayed) {
            record.delayLeft -= dt;
            if (record.delayLeft <= 0) {
                startSound(record);
                // The window counts from the real start.
                record.state = record.durationLeft <= 0 ? ConParam::Settled : ConParam::Timed;
            }
        } else if (record.state == ConParam::Timed) {
            record.durationLeft -= dt;
            if (record.durationLeft < 0) {
                XKUtils::stopEffect(record.effectId);
                record.state = ConParam::Settled;
            }
        }
    }
}

// ---- 4. queries and stops ---------------------------------------------------------------------------
template <class Table> bool ZPAudioControllerT<Table>::isPlaying(const std::string& key) {
    auto it = conParams.find(key);
    if (it == conParams.end()) return false;
    // An open window reads as playing even when the audio itself has ended.
    if (it->second.state == ConParam::Timed) return true;
    return XKUtils::isEffectPlaying(it->second.effectId);
}

// Only the last started sound of the key is known: an earlier one that still plays goes on.
template <class Table> void ZPAudioControllerT<Table>::stop(const std::string& key) {
    auto it = conParams.find(key);
    if (it == conParams.end()) return;
    it->second.halted = false;
    it->second.state = ConParam::Settled;
    XKUtils::stopEffect(it->second.effectId);
}

template <class Table> void ZPAudioControllerT<Table>::stopAll() {
    for (auto& entry : conParams) {
        entry.second.halted = false;
        entry.second.state = ConParam::Settled;
    }
    XKUtils::stopAllEffect();
}

// The tick's registration stays.
template <class Table> void ZPAudioControllerT<Table>::unloadAll() {
    stopAll();
    conParams.clear();
    XKUtils::clearAllEffect();
    loadedFiles.clear();
    pickCounters.clear();
}

template <class Table> ConParam* ZPAudioControllerT<Table>::getFreeConParam(const std::string& key) {
    return &conParams[key];
}

// ---- 5. preloading and file picks ---------------------------------------------------------------------
// A key is preloaded once per record. A file that does not exist is still remembered, so it is
// not looked for again before the next unloadAll (the effect layer logs it once). A key that is
// not in the table gets no record.
template <class Table> void ZPAudioControllerT<Table>::preloadOne(const std::string& key) {
    if (conParams.find(key) != conParams.end()) return;
    Table* row = ConfigDataTemplate<Table>::getRow(key);
    if (!row) return;
    getFreeConParam(key);
    std::vector<std::string> files;
    split(row->files, ":", files);
    for (const std::string& path : files) {
        if (loadedFiles.insert(path).second) XKUtils::addEffect(path);
    }
}

// "Order" walks the files in turn; "NoRepetitionRandom" never picks the index it picked last
// (a file listed twice in a row can still follow itself); any other mode picks at random. The
// counter belongs to the key and lives until unloadAll. A random number is drawn in every mode.
template <class Table> std::string ZPAudioControllerT<Table>::getSoundFilePath(const std::string& key, Table* row) {
    if (!row) row = ConfigDataTemplate<Table>::getRow(key);
    if (!row) return std::string();
    std::vector<std::string> pieces;
    split(row->files, ":", pieces);
    const int n = static_cast<int>(pieces.size());
    const int r = XKUtils::randomInt(n);

    if (row->playMode == "Order") {
        auto it = pickCounters.find(key);
        if (it == pickCounters.end()) {
            pickCounters[key] = 0;
            return pieces[0];
        }
        if (++it->second >= n || it->second < 0) it->second = 0;
        return pieces[static_cast<size_t>(it->second)];
    }
    if (row->playMode == "NoRepetitionRandom") {
        auto it = pickCounters.find(key);
        if (it == pickCounters.end()) {
            pickCounters[key] = r;
            return pieces[static_cast<size_t>(r)];
        }
        if (n == 1) return pieces[static_cast<size_t>(r)];
        // Entry k of the ascending indices without the last pick (all indices when the last pick
        // came from a longer row of the same key).
        const int k = XKUtils::randomInt(n - 1);
        const int last = it->second;
        const int pick = (last >= 0 && last < n && k >= last) ? k + 1 : k;
        it->second = pick;
        return pieces[static_cast<size_t>(pick)];
    }
    return pieces[static_cast<size_t>(r)];
}

template <class Table>
void ZPAudioControllerT<Table>::split(const std::string& text, const std::string& separator,
                                      std::vector<std::string>& out) {
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(text.substr(start));
}

// ---- 6. background music ------------------------------------------------------------------------------
// Music is neither registered nor timed nor blocked, and always loops; it makes no record.
template <class Table> void ZPAudioControllerT<Table>::playBackgroundMusic(const std::string& key, float volume) {
    Table* row = ConfigDataTemplate<Table>::getRow(key);
    if (!row) return;
    if (volume == -1.0f) volume = row->volume;
    XKUtils::playBackgroundMusic(getSoundFilePath(key, nullptr), volume);
}

template class ZPAudioControllerT<SoundTemplate>;
