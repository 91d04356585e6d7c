// Contents: engine state and start-up | the clock tick | play | stop, pause, resume | volumes |
// queries | cache | settings.
#include "audio/AudioEngine.h"

#include "audio/Mixer.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace eng {
namespace audio {

// Plays decoded clips on mixer channels and tracks each started sound by id until it is stopped or
// its time runs out. play2d creates the Engine on first use, takes a clip from the cache, claims a
// channel and records a Sound. The tick on the director's scheduler then advances positions and
// decides when a sound ends, without asking the mixer. Single sounds leave through untrack, which
// keeps channelOwner and the profile counts in step with the sounds map. Calls that act on
// existing sounds look the engine up without starting it.
float AudioEngine::volumeAll = 1.0f;

namespace {

// The game's sound layer asks for these two lines under its own tag.
constexpr const char* kPlayLogTag = "XKUtils";
// Names the timer together with the Engine pointer; schedule, isScheduled and unschedule must all
// use the same pair.
constexpr const char* kTickKey = "eng.audio.tick";
// A sound ends when its position is this close to the duration: frame deltas are floats, and 120
// of them must make two seconds.
constexpr double kEndSlack = 0.0005;

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// One tracked sound. It shares ownership of its clip, so the decoded data lives at least as long
// as the entry. ownVolume is the clamped request, playerVolume what was last passed to the mixer.
struct Sound {
    std::string path;
    std::shared_ptr<Clip> clip;
    std::string profile;
    int channel = -1;
    bool loop = false;
    AudioState state = AudioState::Initializing;
    float ownVolume = 1.0f;
    float playerVolume = 1.0f;
    double position = 0.0;
    FinishCallback onFinish;
};

// Per-name play history. An entry stays after its last sound ends, so the minimum delay can still
// be measured; live counts tracked sounds, paused ones included.
struct ProfileState {
    int64_t lastPlayUs = 0;
    bool played = false;
    unsigned live = 0;
};

struct Engine {
    Mixer mixer;
    bool mixerOk = false;
    std::unordered_map<int, Sound> sounds;
    std::unordered_map<std::string, std::shared_ptr<Clip>> cache;
    std::unordered_map<std::string, ProfileState> profiles;
    std::vector<int> channelOwner; // audio id per mixing channel, -1 free
    std::vector<int> scratch;      // reused by the tick: no allocation per frame
    Scheduler* scheduler = nullptr;
    int nextId = 0;

    ~Engine() {
        // Channels are halted before clips are released, since a playing channel still reads its
        // samples. No finish callback runs here.
        for (auto& kv : sounds)
            mixer.halt(kv.second.channel);
        // Sounds co-own their clips, so clearing the cache alone would not free them.
        sounds.clear();
        cache.clear(); // frees chunks while the mixer is still open
        mixer.close();
    }
};

std::unique_ptr<Engine> g_engine;
bool g_enabled = true;
int g_maxInstances = 32;

void tick(float dt);

// The scheduler the director has now: tests may reset the director, which replaces it.
void ensureTicking(Engine& e) {
    Scheduler* s = Director::getInstance()->getScheduler();
    if (!s) return;
    // Both tests matter: the pointer differs after the director got a new scheduler, and
    // isScheduled notices when the same scheduler has dropped the timer.
    if (s == e.scheduler && s->isScheduled(kTickKey, &e)) return;
    s->schedule([](float dt) { tick(dt); }, &e, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, kTickKey);
    e.scheduler = s;
}

Engine* engineIfRunning() { return g_engine.get(); }

// Starts the engine on first use. A mixer that fails to open does not prevent this; mixerOk stays
// false and clipFor then refuses to load. Renewing the tick on each call lets a play after a
// director reset restart the clock.
Engine& engine() {
    if (!g_engine) {
        g_engine = std::make_unique<Engine>();
        g_engine->mixerOk = g_engine->mixer.open(g_maxInstances);
        g_engine->channelOwner.assign(static_cast<size_t>(g_engine->mixer.channels()), -1);
        g_engine->scratch.reserve(static_cast<size_t>(g_maxInstances));
    }
    ensureTicking(*g_engine);
    return *g_engine;
}

// The pointer refers into the map: it survives the insertion of other sounds but not the removal
// of this one.
Sound* find(int id) {
    Engine* e = engineIfRunning();
    if (!e) return nullptr;
    auto it = e->sounds.find(id);
    return it == e->sounds.end() ? nullptr : &it->second;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // A directory also passes stat, so the file type is tested as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<Clip> clipFor(Engine& e, const std::string& path) {
    // The key is the path as the caller wrote it, not the resolved one: two spellings of one file
    // are decoded twice, and uncache needs the same spelling. Failures are not stored, so the next
    // call tries again.
    auto it = e.cache.find(path);
    if (it != e.cache.end()) return it->second;
    // Relative names go through the engine's search paths, like every other asset.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !fileExists(full)) {
        logPrint(LogPriority::Warn, "audio", "cannot play %s: no such file", path.c_str());
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Clip> clip = e.mixerOk ? e.mixer.load(full, error) : nullptr;
    if (!clip) {
        logPrint(LogPriority::Warn, "audio", "cannot decode %s: %s", path.c_str(),
                 e.mixerOk ? error.c_str() : "no mixer");
        return nullptr;
    }
    e.cache.emplace(path, clip);
    return clip;
}

struct Untracked {
    FinishCallback onFinish;
    std::string path;
};

// Drops a sound from the bookkeeping and frees its channel; answers what its finish callback needs.
Untracked untrack(Engine& e, int id, bool halt) {
    auto it = e.sounds.find(id);
    // An unknown id yields an empty result, so removing the same sound twice does no harm.
    if (it == e.sounds.end()) return {};
    Sound& s = it->second;
    if (halt) e.mixer.halt(s.channel);
    // Frees the channel only if this id still owns it, so another sound's claim is not wiped.
    if (s.channel >= 0 && static_cast<size_t>(s.channel) < e.channelOwner.size() && e.channelOwner[s.channel] == id)
        e.channelOwner[s.channel] = -1;
    if (!s.profile.empty()) {
        auto p = e.profiles.find(s.profile);
        // live is unsigned; decrementing it at zero would wrap to a huge count and fill the
        // profile for good.
        if (p != e.profiles.end() && p->second.live > 0) --p->second.live;
    }
    Untracked out;
    if (s.onFinish) {
        // Taken out before the erase destroys s, so tick can run the callback once the sound is
        // gone.
        out.onFinish = std::move(s.onFinish);
        out.path = s.path;
    }
    e.sounds.erase(it);
    return out;
}

void applyPlayerVolume(Engine& e, Sound& s, float v) {
    s.playerVolume = v;
    e.mixer.setVolume(s.channel, v);
}

// ---------------------------------------------------------------------------------------------
// The clock tick: positions advance by the frame's delta; non-looping sounds end on the clock.

void tick(float dt) {
    Engine* e = engineIfRunning();
    if (!e || e->sounds.empty()) return;
    // Sound runs in real time whatever the scheduler's time scale.
    float scale = e->scheduler ? e->scheduler->getTimeScale() : 1.0f;
    // Dividing undoes the time scale: at scale 2 a 0.016 s frame arrives as 0.032 and becomes
    // 0.016 again. At scale 0 that is impossible, so the clock's own frame delta is used.
    double step = scale > 0.0f ? static_cast<double>(dt) / scale : static_cast<double>(clock::frameDelta());
    e->scratch.clear();
    for (auto& kv : e->sounds) {
        Sound& s = kv.second;
        // There is no early exit here: the tick that starts a sound also advances it, so the first
        // frame counts towards its length.
        if (s.state == AudioState::Initializing) s.state = AudioState::Playing;
        if (s.state != AudioState::Playing) continue;
        s.position += step;
        double d = s.clip ? s.clip->duration() : 0.0;
        if (s.loop) {
            // fmod keeps the overshoot: 2.01 s into a 2 s loop becomes 0.01, and a long frame may
            // skip several laps. Without the d > 0 test a zero length would give NaN.
            if (d > 0.0 && s.position >= d) s.position = std::fmod(s.position, d);
        } else if (s.position + kEndSlack >= d) {
            // The slack lets a sum of 1.9999 end a 2 s sound, since 1.9999 + 0.0005 passes 2; the
            // position is then set to the exact duration.
            s.position = d;
            // Only noted here, because erasing from sounds would break the running loop.
            e->scratch.push_back(kv.first);
        }
    }
    if (e->scratch.empty()) return;
    // Ids in play order, so callbacks of sounds ending together run oldest first.
    std::sort(e->scratch.begin(), e->scratch.end());
    for (size_t i = 0; i < e->scratch.size(); ++i) {
        int id = e->scratch[i];
        // An earlier callback may have stopped this sound already; untrack then returns no
        // callback and the loop moves on.
        Untracked done = untrack(*e, id, true);
        if (!done.onFinish) continue;
        done.onFinish(id, done.path);
        // scratch belongs to e, so even the loop's own condition must not be evaluated after e is
        // destroyed.
        if (engineIfRunning() != e) return; // the callback ended the engine
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Play

int AudioEngine::play2d(const std::string& path, bool loop, float volume, const AudioProfile* profile, bool raw) {
    logPrint(LogPriority::Debug, kPlayLogTag, "Play Sound : %s", path.c_str());
    // Tested before engine(), so a refused play does not open the mixer.
    if (!g_enabled) return INVALID_ID;
    if (path.empty()) {
        logPrint(LogPriority::Warn, "audio", "cannot play an empty path");
        return INVALID_ID;
    }
    Engine& e = engine();
    // Paused sounds count towards the limit too.
    if (static_cast<int>(e.sounds.size()) >= g_maxInstances) {
        logPrint(LogPriority::Warn, "audio", "cannot play %s: %d sounds already play", path.c_str(), g_maxInstances);
        return INVALID_ID;
    }
    ProfileState* ps = nullptr;
    if (profile && !profile->name.empty()) {
        // The pointer stays valid until the end of the function, because unordered_map does not
        // move its elements when it grows.
        ps = &e.profiles[profile->name];
        if (profile->maxInstances > 0 && ps->live >= profile->maxInstances) {
            logPrint(LogPriority::Warn, "audio", "cannot play %s: profile %s is full", path.c_str(),
                     profile->name.c_str());
            return INVALID_ID;
        }
        int64_t now = clock::nowUs();
        // played tells a first play from one at time 0. With minDelay 0.5 the threshold is 500000
        // us, so a play 300000 us after the last one is refused.
        if (ps->played && profile->minDelay > 0.0f &&
            static_cast<double>(now - ps->lastPlayUs) < static_cast<double>(profile->minDelay) * 1e6) {
            logPrint(LogPriority::Debug, "audio", "cannot play %s: profile %s played too recently", path.c_str(),
                     profile->name.c_str());
            return INVALID_ID;
        }
    }
    std::shared_ptr<Clip> clip = clipFor(e, path);
    if (!clip) return INVALID_ID;

    // setMaxAudioInstance stores just the number, so a limit raised since the mixer opened takes
    // effect here; the added channels start out free.
    e.mixer.ensureChannels(g_maxInstances);
    if (e.channelOwner.size() < static_cast<size_t>(e.mixer.channels()))
        e.channelOwner.resize(static_cast<size_t>(e.mixer.channels()), -1);
    auto freeChannel = std::find(e.channelOwner.begin(), e.channelOwner.end(), -1);
    if (freeChannel == e.channelOwner.end()) {
        logPrint(LogPriority::Warn, "audio", "cannot play %s: no free mixing channel", path.c_str());
        return INVALID_ID;
    }
    int channel = static_cast<int>(freeChannel - e.channelOwner.begin());

    Sound s;
    s.path = path;
    s.clip = clip;
    s.loop = loop;
    s.channel = channel;
    s.ownVolume = clamp01(volume);
    // With volume 0.8 and volumeAll 0.5 the mixer gets 0.4, or 0.8 if raw.
    s.playerVolume = raw ? s.ownVolume : s.ownVolume * volumeAll;
    // Id, channel and profile are recorded only after the mixer accepts, so a refusal uses up
    // neither a slot nor the profile's delay.
    if (!e.mixer.play(channel, *clip, loop, s.playerVolume)) {
        logPrint(LogPriority::Warn, "audio", "cannot play %s: the mixer refused", path.c_str());
        return INVALID_ID;
    }
    // Ids are not reused while this Engine lives, but a new one after end() starts at 0 again, so
    // ids kept from before may name other sounds.
    int id = e.nextId++;
    e.channelOwner[static_cast<size_t>(channel)] = id;
    if (ps) {
        s.profile = profile->name;
        ps->played = true;
        // Read again rather than reusing now, so the time spent decoding does not count towards
        // the delay.
        ps->lastPlayUs = clock::nowUs();
        ++ps->live;
    }
    e.sounds.emplace(id, std::move(s));
    logPrint(LogPriority::Debug, kPlayLogTag, "Android Native Play Sound : %s, Player Size : %d", path.c_str(),
             static_cast<int>(e.sounds.size()));
    return id;
}

// ---------------------------------------------------------------------------------------------
// Stop, pause, resume

void AudioEngine::stop(int audioId) {
    // The returned callback is dropped unrun, which is why a stopped sound does not report a
    // finish.
    if (Engine* e = engineIfRunning()) untrack(*e, audioId, true);
}

void AudioEngine::stopAll() {
    Engine* e = engineIfRunning();
    if (!e) return;
    // Ids are collected first, because untrack erases from the map being walked.
    std::vector<int> ids;
    for (auto& kv : e->sounds)
        ids.push_back(kv.first);
    for (int id : ids)
        untrack(*e, id, true);
}

void AudioEngine::stopAllExcept(const std::vector<int>& keep) {
    Engine* e = engineIfRunning();
    if (!e) return;
    std::vector<int> ids;
    for (auto& kv : e->sounds)
        if (std::find(keep.begin(), keep.end(), kv.first) == keep.end()) ids.push_back(kv.first);
    for (int id : ids)
        untrack(*e, id, true);
}

void AudioEngine::stopAllExcept(int audioId) {
    if (audioId == INVALID_ID)
        stopAllExcept(std::vector<int>());
    else
        stopAllExcept(std::vector<int>{audioId});
}

namespace {
void pauseSound(Engine& e, Sound& s) {
    e.mixer.pause(s.channel);
    // This also ends Initializing: a sound paused before its first tick goes straight to Playing
    // when resumed.
    s.state = AudioState::Paused;
}
void resumeSound(Engine& e, Sound& s) {
    e.mixer.resume(s.channel);
    s.state = AudioState::Playing;
}
} // namespace

void AudioEngine::pause(int audioId) {
    Sound* s = find(audioId);
    // find returns a sound only while the engine exists, so g_engine can be dereferenced.
    if (s && s->state != AudioState::Paused) pauseSound(*g_engine, *s);
}

void AudioEngine::resume(int audioId) {
    Sound* s = find(audioId);
    if (s && s->state == AudioState::Paused) resumeSound(*g_engine, *s);
}

void AudioEngine::pauseAll() {
    Engine* e = engineIfRunning();
    if (!e) return;
    for (auto& kv : e->sounds)
        if (kv.second.state != AudioState::Paused) pauseSound(*e, kv.second);
}

void AudioEngine::resumeAll() {
    Engine* e = engineIfRunning();
    if (!e) return;
    for (auto& kv : e->sounds)
        if (kv.second.state == AudioState::Paused) resumeSound(*e, kv.second);
}

void AudioEngine::pauseAllExcept(int audioId) {
    Engine* e = engineIfRunning();
    if (!e) return;
    // Unlike pauseAll, this leaves Initializing sounds alone, so one started since the last tick
    // keeps going.
    for (auto& kv : e->sounds)
        if (kv.first != audioId && kv.second.state == AudioState::Playing) pauseSound(*e, kv.second);
}

void AudioEngine::resumeAllExcept(int audioId) {
    Engine* e = engineIfRunning();
    if (!e) return;
    for (auto& kv : e->sounds)
        if (kv.first != audioId && kv.second.state == AudioState::Paused) resumeSound(*e, kv.second);
}

// ---------------------------------------------------------------------------------------------
// Volumes

float AudioEngine::getVolume(int audioId) {
    Sound* s = find(audioId);
    if (!s) {
        logPrint(LogPriority::Debug, "audio", "getVolume: audio id %d is not playing", audioId);
        return 0.0f;
    }
    return s->ownVolume;
}

void AudioEngine::setVolume(int audioId, float volume, bool raw) {
    Sound* s = find(audioId);
    if (!s) return;
    s->ownVolume = clamp01(volume);
    // A request of 1.5 is stored as 1; with volumeAll 0.5 the mixer gets 0.5, or 1 if raw. The raw
    // flag is not remembered.
    applyPlayerVolume(*g_engine, *s, raw ? s->ownVolume : s->ownVolume * volumeAll);
}

void AudioEngine::setAllVolume(float volume, int exceptId) {
    Engine* e = engineIfRunning();
    if (!e) return;
    volumeAll = clamp01(volume);
    for (auto& kv : e->sounds)
        if (kv.first != exceptId) applyPlayerVolume(*e, kv.second, kv.second.ownVolume * volumeAll);
}

// Heard from the next play or setVolume that is not raw, or once setAllVolume replaces it.
void AudioEngine::setAllVolumeValue(float volume) { volumeAll = volume; }

float AudioEngine::getPlayerVolume(int audioId) {
    Sound* s = find(audioId);
    return s ? s->playerVolume : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Queries

AudioState AudioEngine::getState(int audioId) {
    Sound* s = find(audioId);
    return s ? s->state : AudioState::Error;
}

float AudioEngine::getDuration(int audioId) {
    Sound* s = find(audioId);
    return s && s->clip ? static_cast<float>(s->clip->duration()) : UNKNOWN_TIME;
}

float AudioEngine::getDurationOfFile(const std::string& path) {
    if (path.empty()) return UNKNOWN_TIME;
    // This starts the engine if needed and leaves the whole decoded file in the cache, where a
    // later play finds it.
    std::shared_ptr<Clip> clip = clipFor(engine(), path);
    return clip ? static_cast<float>(clip->duration()) : UNKNOWN_TIME;
}

float AudioEngine::getCurrentTime(int audioId) {
    Sound* s = find(audioId);
    return s ? static_cast<float>(s->position) : 0.0f;
}

bool AudioEngine::isLoop(int audioId) {
    Sound* s = find(audioId);
    return s && s->loop;
}

void AudioEngine::setFinishCallback(int audioId, const FinishCallback& callback) {
    // Replaces an earlier callback; an empty one removes it.
    if (Sound* s = find(audioId)) s->onFinish = callback;
}

// ---------------------------------------------------------------------------------------------
// Cache

void AudioEngine::preload(const std::string& path, const PreloadCallback& callback) {
    // The empty path is tested first, so it fails without starting the engine.
    bool ok = !path.empty() && clipFor(engine(), path) != nullptr;
    if (callback) callback(ok);
}

void AudioEngine::uncache(const std::string& path) {
    Engine* e = engineIfRunning();
    if (!e) return;
    std::vector<int> ids;
    for (auto& kv : e->sounds)
        if (kv.second.path == path) ids.push_back(kv.first);
    // These sounds co-own the clip, so they must go first for the erase below to free its data.
    for (int id : ids)
        untrack(*e, id, true);
    e->cache.erase(path);
}

void AudioEngine::uncacheAll() {
    Engine* e = engineIfRunning();
    if (!e) return;
    stopAll();
    e->cache.clear();
}

// ---------------------------------------------------------------------------------------------
// Settings

void AudioEngine::setEnabled(bool enabled) {
    if (g_enabled == enabled) return;
    g_enabled = enabled;
    // Switching back on does not bring the stopped sounds back.
    if (!enabled) stopAll();
}

bool AudioEngine::isEnabled() { return g_enabled; }

void AudioEngine::setMaxAudioInstance(int count) {
    if (count < 1 || count > 256) {
        logPrint(LogPriority::Warn, "audio", "setMaxAudioInstance: %d is outside 1..256", count);
        return;
    }
    // Lowering the limit stops nothing: with 10 sounds live and a new limit of 4, plays are
    // refused until fewer than 4 remain.
    g_maxInstances = count;
}

int AudioEngine::getMaxAudioInstance() { return g_maxInstances; }

int AudioEngine::getPlayingAudioCount() {
    Engine* e = engineIfRunning();
    return e ? static_cast<int>(e->sounds.size()) : 0;
}

bool AudioEngine::isRunning() { return g_engine != nullptr; }

void AudioEngine::end() {
    // The stored scheduler is used only if the director still has it, since a replaced one may
    // already be destroyed. This comes before the reset because the timer is keyed by the engine's
    // address.
    if (g_engine && g_engine->scheduler && g_engine->scheduler == Director::getInstance()->getScheduler())
        g_engine->scheduler->unschedule(kTickKey, g_engine.get());
    g_engine.reset();
    volumeAll = 1.0f;
    g_enabled = true;
}

} // namespace audio
} // namespace eng
