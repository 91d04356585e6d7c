// XKLayerJsonPreload: loads what a layout file needs before the screen is built.
//
// A request names a layout file (or a skeleton with its atlas). Two worker threads parse it and
// list its images, skeletons and nested layouts (XKLayerJsonPreloadScan.h); the engine thread
// loads the images into the texture cache asynchronously (decoded on as many loader threads as
// there are workers), with the images of several results in flight at once; a worker then
// builds the skeleton data into the skeleton data cache (the page images are cached by then);
// nested layouts become requests of their own. Every request made with asyncPreload(file, ...)
// or asyncPreloadSpine ends exactly once on the engine thread: first its callback (when set) with
// the file and the user data, then the custom event "AsyncPreloadCompleteNotification" with the
// user data. "AsyncPreloadStartNotification" with the user data is posted before the request is
// queued, so a listener always counts a start before its completion. Missing or broken files,
// images that fail and skeletons that cannot be built are not reported: the request still ends.
//
// Life of a request: queued (start event, task count + 1) -> taken by a worker -> parsed, result
// queued -> taken by the engine-thread timer (task count - 1; nested layouts queued) -> image
// phase -> all images finished -> with skeletons: phase-2 request queued (task count + 1) ->
// skeletons built by a worker -> result queued -> taken by the timer (task count - 1) -> callback
// and completion event. Without skeletons the callback and event come from the all-images step
// one frame after the image phase began or ended.
//
// Threads: the request queue is pushed on the engine thread and popped by the workers under the
// request mutex (a worker waits on the request condition, re-checking the queue after every
// wake-up); the result queue is pushed by the workers and popped by the timer under the result
// mutex; no lock is held while another is taken or while files are read. The task count and the
// results in their image phase are the engine thread's. The timer takes every result waiting,
// oldest request first. A request
// or result record belongs to one thread at a time.
//
// The process-wide instance and its workers live as long as the process. Other instances (tests,
// benchmarks, with another worker count) stop and join their workers when destroyed; destroy
// them on the engine thread once getTaskCount() is 0.
#pragma once

#include "engine/base/RefCounted.h"
#include "framework/core/XKSlotAttachmentTexture.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace eng {
class Scheduler;
class Texture2D;
} // namespace eng

struct PreloadJsonResourceInfo;

// A request record: made on the engine thread, owned by the preloader until the request ends.
struct PreloadInfo {
    using Callback = std::function<void(const std::string& file, void* userData)>;

    std::string file;      // the layout, or the skeleton of a skeleton request; empty in phase 2
    std::string atlasFile; // the atlas of a skeleton request, else empty
    void* userData = nullptr;
    Callback callback;
    // Phase 2 (building the skeletons of a result whose images are loaded): the result, owned.
    std::unique_ptr<PreloadJsonResourceInfo> result;
    unsigned long long sequence = 0; // order of queueing, set by the preloader

    PreloadInfo();
    ~PreloadInfo();
};

// A result record: made by a worker, freed on the engine thread. Names as the scans found them.
struct PreloadJsonResourceInfo {
    std::unique_ptr<PreloadInfo> request; // the request it answers
    std::set<std::string> imageFiles;
    std::map<std::string, std::string> skeletons; // skeleton JSON path -> atlas path
    std::set<std::string> jsonFiles;              // nested layouts
    bool done = false;                            // true once the skeletons were built
    XKHandedPageTextures pageTextures;            // the loaded images, for the skeletons' atlas reads
    unsigned long long sequence = 0;              // the answered request's
};

class XKLayerJsonPreload : public eng::RefCounted {
  public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // Made at the first call, which must come from the engine thread.
    static XKLayerJsonPreload* getInstance();

    // An instance of its own with `workerCount` workers (at least 1). Engine thread.
    explicit XKLayerJsonPreload(int workerCount);
    ~XKLayerJsonPreload() override;
    XKLayerJsonPreload(const XKLayerJsonPreload&) = delete;
    XKLayerJsonPreload& operator=(const XKLayerJsonPreload&) = delete;

    // Engine thread.
    void asyncPreload(const std::string& file, void* userData, const PreloadInfo::Callback& callback);
    void asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                           const PreloadInfo::Callback& callback);
    // Queues a request (no start event) and counts it.
    void asyncPreload(std::unique_ptr<PreloadInfo> request);
    // Requests queued whose results the timer has not taken back yet.
    int getTaskCount() const { return m_taskCount; }

    // Adds the page images of a text atlas to the result's image set: a non-empty line right after
    // an empty one names a page (so never the first line); a carriage return before the line feed
    // is dropped; text after the last line feed is not read; a page image is listed when it exists.
    // True, also for a missing or empty file. Any thread.
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* result);

  private:
    // Workers.
    void parseJsonThreadRun();
    void parseJson(PreloadJsonResourceInfo* result);
    void parseSpineJson(PreloadJsonResourceInfo* result);

    // Engine thread.
    void onCheckPreloadTimer(float delta);
    void startImagePhase(std::unique_ptr<PreloadJsonResourceInfo> result);
    void onAsyncLoadImageCallback(unsigned long long sequence);
    void onAsyncLoadImageAllCompleted(float delta);
    void doCallback(std::unique_ptr<PreloadJsonResourceInfo> result);
    void scheduleTimer();
    void unscheduleTimer();

    std::deque<std::unique_ptr<PreloadInfo>> m_requests;
    std::deque<std::unique_ptr<PreloadJsonResourceInfo>> m_results;
    std::mutex m_requestMutex;
    std::mutex m_resultMutex;
    std::condition_variable m_requestCondition;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;           // under the request mutex
    std::atomic<int> m_liveWorkers{0}; // workers not yet returned

    int m_taskCount = 0;
    unsigned long long m_nextSequence = 0;
    // A result whose images are loading, by its sequence, with the images finished so far.
    struct ImagePhase {
        std::unique_ptr<PreloadJsonResourceInfo> result;
        size_t finishedImages = 0;
    };
    std::map<unsigned long long, ImagePhase> m_imagePhases;
    std::vector<unsigned long long> m_allImagesLoaded; // in the order they finished

    eng::RefPtr<eng::Scheduler> m_timerScheduler; // the scheduler the timer is filed with
};
