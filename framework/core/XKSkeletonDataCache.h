// XKSkeletonDataCache: one parsed copy of each skeleton file, shared by every node that shows it.
//
// The map goes from the skeleton JSON path, exactly as the caller passed it (compared byte by
// byte: "a.json" and "./a.json" are two entries), to a data object; it holds one reference to
// each. An entry whose object has reference count exactly 1 is used by no node. Nothing here
// retains on the caller's behalf: a caller that keeps a data object retains it itself.
//
// Threads. The engine thread and the layout preloader's workers use the cache. The workers call
// only getInstance and the two-path addSkeletonData; everything else is the engine thread's.
// One mutex guards the map and is held only for a lookup or a store, never while files are
// parsed. Look-up-then-store is not atomic: two threads adding the same path both parse it and
// the later store wins the entry; the object it displaces loses the cache's reference on the
// engine thread (reference counts change only there). getInstance itself is not locked: its
// first call must come from the engine thread (the preloader makes it so).
//
// Log lines (Android log, debug, tag "XKUtils"), with the JSON and atlas paths:
//   "create spine atlas failed: %s, %s", "create spine json failed: %s, %s",
//   "create spine read skeleton data file error: %s, %s, %s" (the reader's error text first),
//   "create spine data failed: %s, %s".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace skel {
class Atlas;
class SkeletonData;
} // namespace skel

class XKSkeletonData;

class XKSkeletonDataCache {
  public:
    using AsyncCallback =
        std::function<void(const std::string& jsonPath, const std::string& atlasPath, void* userData)>;

    static XKSkeletonDataCache* getInstance();
    virtual ~XKSkeletonDataCache();
    XKSkeletonDataCache(const XKSkeletonDataCache&) = delete;
    XKSkeletonDataCache& operator=(const XKSkeletonDataCache&) = delete;

    // The cached object for the JSON path (neither file is read, the atlas path is ignored), or
    // the atlas and skeleton read and cached as a new object; null (and log lines) on failure.
    XKSkeletonData* addSkeletonData(const std::string& jsonPath, const std::string& atlasPath);
    // Stores already parsed data under the path and takes both (true). False when the path is
    // cached already or there is no data: both then stay the caller's.
    bool addSkeletonData(const std::string& jsonPath, std::unique_ptr<skel::SkeletonData>& skeletonData,
                         std::unique_ptr<skel::Atlas>& atlas);
    XKSkeletonData* getSkeletonData(const std::string& jsonPath);
    void removeSkeletonData(const std::string& jsonPath);
    // Every entry no node holds.
    void removeUnusedSkeletonData();
    // Objects that nodes still hold live on until those nodes let them go.
    void removeAllSkeletonData();

    // Builds the entry in the background through the layout preloader: the atlas pages load on
    // the engine thread, a worker parses, then the callback runs on the engine thread with the
    // two paths and userData (an empty callback is not called).
    void addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath, void* userData,
                              const AsyncCallback& callback);

  private:
    XKSkeletonDataCache() = default;
    // Stores under the mutex; a displaced object loses the cache's reference on the engine thread.
    void store(const std::string& jsonPath, XKSkeletonData* data);

    std::mutex m_mutex;
    std::map<std::string, XKSkeletonData*> m_map;
};
