/*
 * Looks parsed skeletons up by JSON path, builds missing ones from their two files, and hands out
 * raw pointers whose reference stays with the map. A two-path add runs through lookup, atlas, JSON
 * reader and store; ready-made data joins at store, and an asynchronous add goes by way of the
 * layout preloader. Removal drops the entry and the cache's reference, so an object outlives its
 * entry while others hold it. The mutex is not recursive: code that holds it must not call a
 * method that locks it again.
 */
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonData.h"
#include "framework/core/XKSlotAttachmentTexture.h"

#include "android/AndroidLog.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

#include <vector>

namespace {

// The cache's reference on an object that lost its entry; reference counts are the engine thread's.
void releaseOnEngineThread(XKSkeletonData* data) {
    if (!data) return;
    if (isSkeletonGlueEngineThread())
        data->release();
    else
        eng::Scheduler::postToEngineThread([data] { data->release(); });
}
} // namespace

XKSkeletonDataCache* XKSkeletonDataCache::getInstance() {
    // Lives as long as the process: workers may still be adding while it would be torn down.
    static XKSkeletonDataCache* instance = [] {
        // Runs before the cache exists, so the page hooks and the file reader are in place before
        // an atlas can be read through it.
        installSkeletonRuntimeGlue();
        return new XKSkeletonDataCache();
    }();
    return instance;
}

XKSkeletonDataCache::~XKSkeletonDataCache() {
    removeUnusedSkeletonData();
    // Locked only now, because removeUnusedSkeletonData takes the same mutex itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_map.clear();
}

XKSkeletonData* XKSkeletonDataCache::getSkeletonData(const std::string& jsonPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_map.find(jsonPath);
    return it == m_map.end() ? nullptr : it->second;
}

void XKSkeletonDataCache::store(const std::string& jsonPath, XKSkeletonData* data) {
    XKSkeletonData* displaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // For a new path operator[] inserts a null pointer, so displaced stays null and nothing is
        // released.
        XKSkeletonData*& slot = m_map[jsonPath];
        displaced = slot;
        slot = data;
    }
    // Storing the same object again must not cost it the one reference the entry stands for. The
    // release waits until the mutex is free, since it may destroy a whole skeleton.
    if (displaced && displaced != data) releaseOnEngineThread(displaced);
}

XKSkeletonData* XKSkeletonDataCache::addSkeletonData(const std::string& jsonPath, const std::string& atlasPath) {
    if (XKSkeletonData* cached = getSkeletonData(jsonPath)) return cached;

    // Parsing runs outside the mutex so that a large skeleton on a worker blocks nobody.
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(atlasPath);
    if (!atlas) {
        xkLogf("create spine atlas failed: %s, %s", jsonPath.c_str(), atlasPath.c_str());
        return nullptr;
    }
    std::unique_ptr<skel::SkeletonData> skeletonData;
    {
        // The reader works on a raw pointer to the atlas, so its scope closes before the atlas is
        // moved or reset.
        skel::SkeletonJson json(atlas.get());
        json.scale = 1;
        skeletonData = json.readSkeletonDataFile(jsonPath);
        // An error text is logged but does not decide the outcome; the null check below does.
        if (!json.error().empty())
            xkLogf("create spine read skeleton data file error: %s, %s, %s", json.error().c_str(), jsonPath.c_str(),
                   atlasPath.c_str());
    }
    if (!skeletonData) {
        atlas.reset();
        xkLogf("create spine data failed: %s, %s", jsonPath.c_str(), atlasPath.c_str());
        return nullptr;
    }
    auto* data = new XKSkeletonData(std::move(skeletonData), std::move(atlas));
    store(jsonPath, data);
    return data;
}

bool XKSkeletonDataCache::addSkeletonData(const std::string& jsonPath,
                                          std::unique_ptr<skel::SkeletonData>& skeletonData,
                                          std::unique_ptr<skel::Atlas>& atlas) {
    if (!skeletonData) {
        xkLog("addSkeletonData", "no skeleton data");
        return false;
    }
    // Checked before anything is moved, which is what leaves both pointers with the caller on
    // false.
    if (getSkeletonData(jsonPath)) return false;
    store(jsonPath, new XKSkeletonData(std::move(skeletonData), std::move(atlas)));
    return true;
}

void XKSkeletonDataCache::removeSkeletonData(const std::string& jsonPath) {
    XKSkeletonData* data = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_map.find(jsonPath);
        if (it == m_map.end()) return;
        data = it->second;
        // The local pointer carries the cache's reference past the erase, to be released outside
        // the mutex.
        m_map.erase(it);
    }
    data->release();
}

void XKSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> unused;
    for (auto& entry : m_map) {
        // A count of 1 is the cache's own reference; with two nodes on the object it is 3 and the
        // entry stays.
        if (entry.second->getReferenceCount() != 1) continue;
        entry.second->release();
        // Keys are collected and erased afterwards, because erasing inside the loop would
        // invalidate its iterator.
        unused.push_back(entry.first);
    }
    for (const std::string& key : unused)
        m_map.erase(key);
}

void XKSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_map)
        entry.second->release();
    m_map.clear();
}

void XKSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath,
                                               void* userData, const AsyncCallback& callback) {
    // The preloader reports back the JSON path and userData; the atlas path and the callback
    // travel in the closure by value, as they must outlive this call.
    XKLayerJsonPreload::getInstance()->asyncPreloadSpine(jsonPath, atlasPath, userData,
                                                         [atlasPath, callback](const std::string& file, void* data) {
                                                             const std::string atlas = atlasPath;
                                                             if (callback) callback(file, atlas, data);
                                                         });
}
