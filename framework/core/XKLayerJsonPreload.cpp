// XKLayerJsonPreload: requests, the two workers, the engine-thread timer and the image phase.
//
// Contents: 1. records and instances  2. requests (engine thread)  3. workers  4. the timer and
// the image phase (engine thread)  5. the atlas scan
#include "framework/core/XKLayerJsonPreload.h"

#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSlotAttachmentTexture.h"
#include "framework/services/XKUtils.h"

#include "engine/base/BackgroundWork.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Json.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
// Each key, together with the instance as target, names one schedule. The two must differ, so that
// stopping the result timer leaves a pending all-images step in place.
constexpr const char* kTimerKey = "XKLayerJsonPreload::onCheckPreloadTimer";
constexpr const char* kAllCompletedKey = "XKLayerJsonPreload::onAsyncLoadImageAllCompleted";

// Looked up at each call instead of being kept, because scheduleTimer has to notice when the
// director hands out a different scheduler.
eng::Scheduler* engineScheduler() { return eng::Director::getInstance()->getScheduler(); }

void post(const char* name, void* userData) {
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}
} // namespace

// ---- 1. records and instances ---------------------------------------------------------------------------

PreloadInfo::PreloadInfo() = default;
// Defined here, not in the header: PreloadInfo holds a unique_ptr to PreloadJsonResourceInfo,
// which is only declared at that point, and deleting it needs the full type.
PreloadInfo::~PreloadInfo() = default;

XKLayerJsonPreload* XKLayerJsonPreload::getInstance() {
    // Never destroyed: its workers run for the rest of the process.
    static XKLayerJsonPreload* instance = new XKLayerJsonPreload(2);
    return instance;
}

XKLayerJsonPreload::XKLayerJsonPreload(int workerCount) {
    // The cache and the runtime glue take this thread as the engine thread before any worker runs.
    installSkeletonRuntimeGlue();
    XKSkeletonDataCache::getInstance();
    if (workerCount < 1) workerCount = 1;
    // Decoding is most of a preload: as many decoding threads as workers.
    eng::TextureCache::getInstance()->setLoaderThreadCount(workerCount);
    // Set before the first thread starts, since each worker subtracts one as it leaves and the
    // destructor waits for zero.
    m_liveWorkers = workerCount;
    // The threads start in the constructor's body, when every member, including those declared
    // after m_workers, is already initialised.
    for (int i = 0; i < workerCount; ++i)
        m_workers.emplace_back([this] { parseJsonThreadRun(); });
}

XKLayerJsonPreload::~XKLayerJsonPreload() {
    {
        // The flag changes under the mutex the workers wait with. Set without it, the change could
        // fall between a worker's check and its sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_stopping = true;
    }
    m_requestCondition.notify_all();
    // A worker may be waiting for the engine thread (an atlas page texture): keep serving it.
    while (m_liveWorkers.load() > 0) {
        engineScheduler()->runFunctionsFromEngineThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The count reaches zero just before a thread function returns, so the threads still have to
    // be joined; destroying a joinable std::thread ends the process.
    for (std::thread& worker : m_workers)
        worker.join();
    // Requests still queued were announced with begin() but no worker will call end() for them, so
    // the balance is restored here. They get neither callback nor completion event.
    for (size_t i = 0; i < m_requests.size(); ++i)
        eng::background::end();
    // The timer may be filed with a scheduler that is no longer the director's, so it is removed
    // through the stored pointer; the next line drops the one-shot all-images step from the
    // current one.
    unscheduleTimer();
    engineScheduler()->unscheduleAllForTarget(this);
    for (const auto& phase : m_imagePhases)
        for (const std::string& image : phase.second.result->imageFiles)
            eng::TextureCache::getInstance()->unbindImageAsync(image);
}

// ---- 2. requests (engine thread) ------------------------------------------------------------------------

void XKLayerJsonPreload::asyncPreload(const std::string& file, void* userData, const PreloadInfo::Callback& callback) {
    post(kStartNotification, userData);
    std::unique_ptr<PreloadInfo> request(new PreloadInfo());
    request->file = file;
    request->userData = userData;
    request->callback = callback;
    asyncPreload(std::move(request));
}

void XKLayerJsonPreload::asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile,
                                           void* userData, const PreloadInfo::Callback& callback) {
    post(kStartNotification, userData);
    std::unique_ptr<PreloadInfo> request(new PreloadInfo());
    request->file = skeletonFile;
    request->atlasFile = atlasFile;
    request->userData = userData;
    request->callback = callback;
    asyncPreload(std::move(request));
}

// Every request passes through here, new ones and phase-2 ones alike, so each is numbered, counted
// and matched by one begin() and one end().
void XKLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> request) {
    if (!request) return;
    request->sequence = m_nextSequence++;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requests.push_back(std::move(request));
        eng::background::begin();
    }
    // One new request needs one worker. If all are busy nothing is lost, because a worker checks
    // the queue before it sleeps.
    m_requestCondition.notify_one();
    // A worker may already have finished the request here, but only the timer counts it down, and
    // that runs on this same thread.
    ++m_taskCount;
    scheduleTimer();
}

void XKLayerJsonPreload::scheduleTimer() {
    eng::Scheduler* scheduler = engineScheduler();
    // Also after a director reset dropped every schedule while tasks were pending.
    if (m_timerScheduler.get() == scheduler && scheduler->isScheduled(kTimerKey, this)) return;
    // Without this the old scheduler would keep a second timer that unscheduleTimer could no
    // longer reach.
    if (m_timerScheduler && m_timerScheduler.get() != scheduler) m_timerScheduler->unschedule(kTimerKey, this);
    m_timerScheduler = scheduler;
    scheduler->schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0, false, kTimerKey);
}

void XKLayerJsonPreload::unscheduleTimer() {
    if (m_timerScheduler) m_timerScheduler->unschedule(kTimerKey, this);
    m_timerScheduler.reset();
}

// ---- 3. workers -----------------------------------------------------------------------------------------

void XKLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        std::unique_ptr<PreloadInfo> request;
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            m_requestCondition.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            // Stopping is tested before the queue is read, so a worker leaves even when requests
            // remain.
            if (m_stopping) break;
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        std::unique_ptr<PreloadJsonResourceInfo> result;
        // A request that carries a result is phase 2; its own file and atlas names are empty and
        // are not looked at.
        if (request->result) {
            // Phase 2: the page images are in the texture cache now.
            result = std::move(request->result);
            result->sequence = request->sequence;
            {
                // The handed-over pages are in use only within this block, which therefore has to
                // enclose every addSkeletonData call.
                XKHandedPageTextures::Use pages(result->pageTextures);
                for (const auto& skeleton : result->skeletons)
                    XKSkeletonDataCache::getInstance()->addSkeletonData(skeleton.first, skeleton.second);
            }
            // Tells the timer to answer the request instead of starting a second image phase.
            result->done = true;
            request.reset();
        } else {
            result.reset(new PreloadJsonResourceInfo());
            result->sequence = request->sequence;
            // Read before the request moves into the result, after which the local pointer is
            // null. A non-empty atlas name is what selects the skeleton path.
            const bool skeletonRequest = !request->atlasFile.empty();
            result->request = std::move(request);
            if (skeletonRequest)
                parseSpineJson(result.get());
            else
                parseJson(result.get());
        }
        eng::background::simulateDelay();
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_results.push_back(std::move(result));
        eng::background::end();
    }
    --m_liveWorkers;
}

void XKLayerJsonPreload::parseJson(PreloadJsonResourceInfo* result) {
    std::unique_ptr<skel::JsonDocument> document = XKLayerJsonPreloadScan::readJsonFromFile(result->request->file);
    // The result stays empty but is still queued; it passes through the image phase with no
    // images, so the request ends like any other.
    if (!document) return;
    if (XKLayerJsonPreloadScan::isJson1x(document->root()))
        XKLayerJson1xPreloadScan::parseJsonPreloadRoot(result, document->root());
    else
        XKLayerJson2xPreloadScan::parseJsonPreloadRoot(result, document->root());
}

void XKLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* result) {
    parseAtlasFile(result->request->atlasFile, result);
    // Listed even when the atlas gave no pages, so a skeleton request goes through phase 2 in
    // either case.
    result->skeletons.emplace(result->request->file, result->request->atlasFile);
}

// ---- 4. the timer and the image phase (engine thread) -----------------------------------------------------

void XKLayerJsonPreload::onCheckPreloadTimer(float) {
    std::vector<std::unique_ptr<PreloadJsonResourceInfo>> taken;
    {
        // The results are only moved out under the lock; callbacks and new requests run after it
        // is released, so workers are not held up by them.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        taken.reserve(m_results.size());
        for (auto& result : m_results)
            taken.push_back(std::move(result));
        m_results.clear();
    }
    if (taken.empty()) return;
    // The oldest request first: two workers may finish in either order.
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
    for (auto& result : taken) {
        // The outer layout does not wait for these. They post their own start and completion
        // events, with null user data and no callback.
        for (const std::string& nested : result->jsonFiles)
            asyncPreload(nested, nullptr, PreloadInfo::Callback());
        // A result with skeletons comes through this loop again after phase 2 and would otherwise
        // queue its nested layouts twice.
        result->jsonFiles.clear();
        if (result->done)
            doCallback(std::move(result));
        else
            startImagePhase(std::move(result));
        // Counted down after the nested layouts are counted up: one task with two nested layouts
        // goes 1, 2, 3 and then 2, so the count does not touch zero in between.
        if (--m_taskCount <= 0) m_taskCount = 0;
    }
    // The timer may stop while images are still loading. The all-images step does not depend on
    // it, and queueing phase 2 starts it again.
    if (m_taskCount == 0) unscheduleTimer();
}

void XKLayerJsonPreload::startImagePhase(std::unique_ptr<PreloadJsonResourceInfo> result) {
    const unsigned long long sequence = result->sequence;
    // Copied: an answer that comes at once must not meet the set half walked.
    const std::set<std::string> images = result->imageFiles;
    m_imagePhases[sequence].result = std::move(result);
    if (images.empty()) {
        onAsyncLoadImageCallback(sequence);
        return;
    }
    // Both callbacks lead to the same count, so an image that fails advances the phase just as a
    // loaded one does.
    for (const std::string& image : images)
        eng::TextureCache::getInstance()->addImageAsync(
            image, [this, sequence](eng::Texture2D*) { onAsyncLoadImageCallback(sequence); },
            [this, sequence] { onAsyncLoadImageCallback(sequence); });
}

void XKLayerJsonPreload::onAsyncLoadImageCallback(unsigned long long sequence) {
    auto phase = m_imagePhases.find(sequence);
    if (phase == m_imagePhases.end()) return;
    // A result without images counts one, so it too ends here.
    if (++phase->second.finishedImages < phase->second.result->imageFiles.size()) return;
    m_allImagesLoaded.push_back(sequence);
    // A result without images gets here from inside the timer's loop; scheduling a one-shot step
    // lets that loop finish before the user's callback runs.
    engineScheduler()->schedule([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, this, 0, 0, 0, false,
                                kAllCompletedKey);
}

void XKLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    std::vector<unsigned long long> loaded;
    // Swapped out first, so that sequences added while callbacks run go to the next step and do
    // not disturb this loop.
    loaded.swap(m_allImagesLoaded);
    for (unsigned long long sequence : loaded) {
        auto phase = m_imagePhases.find(sequence);
        if (phase == m_imagePhases.end()) continue;
        std::unique_ptr<PreloadJsonResourceInfo> result = std::move(phase->second.result);
        m_imagePhases.erase(phase);
        if (!result->skeletons.empty()) {
            // The worker's atlas reads then need no frame of the engine thread for their pages.
            result->pageTextures.take(result->imageFiles);
            // The original request stays inside the result, so its file, user data and callback
            // survive until doCallback.
            std::unique_ptr<PreloadInfo> phase2(new PreloadInfo());
            phase2->result = std::move(result);
            asyncPreload(std::move(phase2));
        } else {
            doCallback(std::move(result));
        }
    }
}

void XKLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> result) {
    PreloadInfo* request = result->request.get();
    // The request belongs to the result, so everything the callback and the event need is copied
    // before the result is freed.
    const std::string file = request ? request->file : std::string();
    void* userData = request ? request->userData : nullptr;
    PreloadInfo::Callback callback = request ? request->callback : PreloadInfo::Callback();
    // Freed first: the callback may well start the next requests.
    result.reset();
    if (callback) callback(file, userData);
    post(kCompleteNotification, userData);
}

// ---- 5. the atlas scan ------------------------------------------------------------------------------------

bool XKLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* result) {
    const std::string data = XKLayerJsonPreloadScan::readJsonFileData(atlasFile);
    const std::string folder = XKUtils::getFilePath(atlasFile);
    bool previousEmpty = false; // so the first line is never a page name
    size_t start = 0;
    for (;;) {
        const size_t lineFeed = data.find('\n', start);
        if (lineFeed == std::string::npos) break; // text after the last line feed is not read
        size_t end = lineFeed;
        // Trimmed before the emptiness test, so a line holding only a carriage return counts as
        // empty.
        if (end > start && data[end - 1] == '\r') --end;
        const bool empty = end == start;
        // For the lines "", "a.png", "size: 64,64", "", "b.png", each ended by a line feed, a.png
        // and b.png are taken as pages; the size line follows a non-empty line and is passed over.
        if (!empty && previousEmpty) {
            const std::string image = folder + data.substr(start, end - start);
            if (eng::FileUtils::getInstance()->isFileExist(image)) result->imageFiles.insert(image);
        }
        previousEmpty = empty;
        start = lineFeed + 1;
    }
    return true;
}
