// The texture cache and its loader threads.
//
// Contents
//   1. Instance and keys
//   2. Synchronous loads and removal
//   3. Asynchronous loads (engine side)
//   4. The loader threads
#include "engine/render/TextureCache.h"

#include "engine/base/BackgroundWork.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <cstdio>
#include <vector>

namespace eng {

namespace {
// Together with the cache's this pointer it identifies the handler when it is looked up, scheduled
// and unscheduled, so all of these must use the same key.
const char* const kHandlerKey = "TextureCache::asyncCompletion";
// Pixel bytes uploaded per frame before the handler leaves the rest for the next frame: about four
// 512 x 512 pictures, a few milliseconds of upload on a phone.
constexpr size_t kUploadBudgetBytes = size_t(4) << 20;
// Not guarded by a lock: getInstance and destroyInstance belong to the engine thread.
TextureCache* g_instance = nullptr;
} // namespace

// One asynchronous load. It is shared between m_queue, which the loaders drain, and m_inFlight,
// which keeps request order for delivery, so it outlives whichever lets go first.
struct TextureCache::Request {
    std::string fullPath;
    LoadedCallback onLoaded; // engine thread only
    FailedCallback onFailed; // engine thread only
    // Written by the loader before the hand-over, read by the engine thread after it.
    RefPtr<Image> image;
    // Set by the loader when decoding fails, or by deliver when no texture can be made of the
    // decoded image.
    bool failed = false;
    bool finished = false; // under m_mutex
};

// ---- 1. Instance and keys ----------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    if (!g_instance) {
        g_instance = new TextureCache();
        // The director's purge of cached data drops the textures nothing else holds.
        g_instance->m_purgeHookId = Director::getInstance()->addPurgeHook([] {
            // Tests g_instance instead of capturing the cache, so a purge that runs after the
            // instance has been cleared does nothing.
            if (g_instance) g_instance->removeUnusedTextures();
        });
    }
    return g_instance;
}

void TextureCache::destroyInstance() {
    if (!g_instance) return;
    TextureCache* c = g_instance;
    // Cleared first, so the purge hook no longer reaches a cache that is being taken down. The
    // loaders are joined before the textures go and before the reference is released, since they
    // use this object's mutex and queue.
    g_instance = nullptr;
    Director::getInstance()->removePurgeHook(c->m_purgeHookId);
    c->waitForQuit();
    c->removeAllTextures();
    c->release();
}

TextureCache::~TextureCache() {
    // Destroying a std::thread that is still joinable ends the program, so the loaders must be
    // joined here. After destroyInstance both calls find nothing left to do.
    waitForQuit();
    removeAllTextures();
}

std::string TextureCache::resolve(const std::string& path) const {
    if (path.empty()) return std::string();
    return FileUtils::getInstance()->fullPathForFilename(path);
}

// Tries the key as given first, because textures added with an image are stored under plain names
// that need not be files. The second lookup is skipped when resolving changed nothing.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    std::string full = resolve(key);
    if (full.empty() || full == key) return nullptr;
    it = m_textures.find(full);
    return it == m_textures.end() ? nullptr : it->second;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    // Looks through every entry, as the map is ordered for lookups by key only.
    for (const auto& kv : m_textures)
        if (kv.second == texture) return kv.first;
    return std::string();
}

// ---- 2. Synchronous loads and removal ----------------------------------------------------------

Texture2D* TextureCache::storeImage(Image* image, const std::string& key) {
    auto* tex = new Texture2D();
    // The caller must have made sure the key is free: the assignment below would overwrite an
    // existing pointer without releasing its reference.
    if (!tex->initWithImage(image)) {
        tex->release();
        return nullptr;
    }
    m_textures[key] = tex; // the cache's reference is the creation reference
    return tex;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // A changed generation means names may now resolve to other files, so all remembered names are
    // dropped before the first lookup.
    const unsigned generation = FileUtils::getInstance()->getResolutionGeneration();
    if (generation != m_keyByNameGeneration) {
        m_keyByName.clear();
        m_keyByNameGeneration = generation;
    }
    auto known = m_keyByName.find(path);
    if (known != m_keyByName.end()) {
        // The name may outlive its texture, since removals don't touch m_keyByName. A miss here
        // falls through to a normal load.
        auto it = m_textures.find(known->second);
        if (it != m_textures.end()) return it->second;
    }
    const std::string full = resolve(path);
    if (full.empty()) {
        engineLog("TextureCache: \"%s\" not found", path.c_str());
        return nullptr;
    }
    m_keyByName[path] = full;
    // Another spelling of the path may already have loaded the same file, so the full path is
    // looked up before anything is decoded.
    auto it = m_textures.find(full);
    if (it != m_textures.end()) return it->second;
    RefPtr<Image> image;
    {
        auto* img = new Image();
        // The RefPtr takes its own reference, and releasing the creation reference leaves it as
        // sole owner, so the image is freed on every return below.
        image = img;
        img->release();
    }
    if (!image->initWithImageFile(full)) return nullptr; // Image logged why
    Texture2D* tex = storeImage(image.get(), full);
    if (!tex) engineLog("TextureCache: cannot make a texture of \"%s\"", full.c_str());
    return tex;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) {
        engineLog("TextureCache: addImage needs an image and a key");
        return nullptr;
    }
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    Texture2D* tex = storeImage(image, key);
    if (!tex) engineLog("TextureCache: cannot make a texture for key \"%s\"", key.c_str());
    return tex;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            // Erased before the release, so the map never holds a pointer to a texture that may
            // just have been destroyed.
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) {
        std::string full = resolve(key);
        if (!full.empty()) it = m_textures.find(full);
    }
    if (it == m_textures.end()) return;
    Texture2D* tex = it->second;
    m_textures.erase(it);
    tex->release();
}

// Works in two passes: entries with only the cache's reference are taken out first and released
// afterwards, so no texture is destroyed while the map is being walked.
void TextureCache::removeUnusedTextures() {
    std::vector<Texture2D*> unused;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            unused.push_back(it->second);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    for (Texture2D* t : unused)
        t->release();
}

void TextureCache::removeAllTextures() {
    // The map is emptied before the first release, so it holds no released pointers. The clear is
    // needed because a moved-from map has no guaranteed content.
    auto all = std::move(m_textures);
    m_textures.clear();
    for (auto& kv : all)
        kv.second->release();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    size_t bytes = 0;
    char line[512];
    for (const auto& kv : m_textures) {
        const Texture2D* t = kv.second;
        // Counts the base level only, without mipmaps. A 512 x 512 RGBA8888 texture is 1048576
        // bytes and shows as 1024 KB.
        size_t b = size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * size_t(t->getBitsPerPixel() / 8);
        bytes += b;
        std::snprintf(line, sizeof line, "\"%s\" refs=%u id=%u %dx%d %s %zu KB\n", kv.first.c_str(),
                      t->getReferenceCount(), t->getName(), t->getPixelsWide(), t->getPixelsHigh(),
                      pixelFormatName(t->getPixelFormat()), b / 1024);
        out += line;
    }
    std::snprintf(line, sizeof line, "TextureCache: %zu textures, %zu KB\n", m_textures.size(), bytes / 1024);
    out += line;
    return out;
}

// ---- 3. Asynchronous loads (engine side) -------------------------------------------------------

void TextureCache::ensureHandlerScheduled() {
    // Without a scheduler the request simply stays queued, and the next addImageAsync tries again.
    Scheduler* s = Director::getInstance()->getScheduler();
    if (!s) {
        engineLog("TextureCache: no scheduler; asynchronous loads wait");
        return;
    }
    // Asked on every request: a scheduler reset (tests) may have dropped the handler.
    if (!s->isScheduled(kHandlerKey, this))
        s->schedule([this](float dt) { handleFinished(dt); }, this, 0.0f, false, kHandlerKey);
}

void TextureCache::addImageAsync(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed) {
    const std::string full = resolve(path);
    if (full.empty()) {
        engineLog("TextureCache: async load of \"%s\": not found", path.c_str());
        if (onFailed) onFailed();
        return;
    }
    auto it = m_textures.find(full);
    // Looks only at finished textures. Two requests for a path still loading are both decoded, and
    // deliver gives the second one the texture made for the first.
    if (it != m_textures.end()) {
        if (onLoaded) onLoaded(it->second);
        return;
    }
    auto req = std::make_shared<Request>();
    req->fullPath = full;
    req->onLoaded = std::move(onLoaded);
    req->onFailed = std::move(onFailed);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        startLoaders();
        m_queue.push_back(req);
        // Each queued request has one begin and one end: the end comes from the loader that took
        // it, or from waitForQuit if none did.
        background::begin();
    }
    // Pushed outside the lock, as loaders never touch m_inFlight. One may finish the request
    // before this line, which does no harm: the handler that looks for it runs on this same
    // thread.
    m_inFlight.push_back(req);
    ++m_pending;
    m_wake.notify_one();
    ensureHandlerScheduled();
}

void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string full = resolve(path);
    // Only the callbacks are cleared. The request keeps its place, so order and pending count
    // still hold, and its texture is cached when it arrives.
    for (auto& r : m_inFlight) {
        if (r->fullPath == path || (!full.empty() && r->fullPath == full)) {
            r->onLoaded = nullptr;
            r->onFailed = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    for (auto& r : m_inFlight) {
        r->onLoaded = nullptr;
        r->onFailed = nullptr;
    }
}

void TextureCache::handleFinished(float) {
    size_t uploaded = 0;
    // The budget is tested before a request is taken, so the last one may exceed it. With three
    // images of 3 MB ready, the first two bring the total to 6 MB and the third waits for the next
    // frame.
    while (uploaded < kUploadBudgetBytes) {
        std::shared_ptr<Request> req;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The lock is for the finished flag, which a loader writes. It also makes the image
            // and failed flag, written earlier by that loader, visible here.
            if (!m_inFlight.empty() && m_inFlight.front()->finished) {
                req = m_inFlight.front();
                m_inFlight.pop_front();
            }
        }
        if (!req) break;
        if (m_pending) --m_pending;
        if (req->image) uploaded += req->image->getDataLen();
        // Runs with the mutex free, since a callback may call addImageAsync, which locks it again.
        deliver(*req);
        // A callback may have emptied the cache (waitForQuit): what was taken is delivered, no more.
        if (m_inFlight.empty()) break;
    }
    // Checked after the callbacks, so loads they started keep the handler running.
    if (m_pending == 0) {
        if (Scheduler* s = Director::getInstance()->getScheduler()) s->unschedule(kHandlerKey, this);
    }
}

void TextureCache::deliver(Request& req) {
    Texture2D* tex = nullptr;
    auto it = m_textures.find(req.fullPath);
    if (it != m_textures.end()) {
        tex = it->second; // made meanwhile by a synchronous load or an earlier request
    } else if (req.image) {
        tex = storeImage(req.image.get(), req.fullPath);
        // A decoded image the GPU refused is a failure, not a success with nothing.
        if (!tex) {
            engineLog("TextureCache: cannot make a texture of \"%s\"", req.fullPath.c_str());
            req.failed = true;
        }
    }
    // Frees the decoded pixels before the callbacks run, as the request is no longer in need of
    // them.
    req.image.reset();
    // Callbacks last: they may start new loads.
    if (!tex && req.failed) {
        if (req.onFailed) req.onFailed();
    } else if (req.onLoaded) {
        req.onLoaded(tex);
    }
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        // Requests no loader has taken are ended here, because no loader will do it for them. One
        // being decoded is ended by its own thread.
        for (size_t i = 0; i < m_queue.size(); ++i)
            background::end();
        m_queue.clear();
    }
    m_wake.notify_all();
    // Joined without the mutex held, since a loader needs it to see m_quit and to leave.
    for (std::thread& loader : m_loaders)
        loader.join();
    m_loaders.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lets the cache be used again: the next addImageAsync starts new loaders, which would
        // otherwise quit at once.
        m_quit = false;
    }
    // Also drops requests that were decoded but not yet delivered. After the joins no loader is
    // left that could touch them.
    m_inFlight.clear();
    if (m_pending) {
        m_pending = 0;
        if (Scheduler* s = Director::getInstance()->getScheduler()) s->unschedule(kHandlerKey, this);
    }
}

void TextureCache::setLoaderThreadCount(int count) {
    if (count < 1) count = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loaderCount = count;
        // With no loader running the count is only stored, and the first asynchronous load starts
        // that many.
        if (!m_loaders.empty()) startLoaders();
    }
    m_wake.notify_all();
    // Thread i sits at position i, so the retiring ones are at the back. Going from 4 to 2,
    // threads 3 and 2 are joined in that order while 0 and 1 carry on.
    while (m_loaders.size() > static_cast<size_t>(count)) {
        m_loaders.back().join();
        m_loaders.pop_back();
    }
}

// ---- 4. The loader threads -------------------------------------------------------------------------

void TextureCache::startLoaders() {
    // Only adds threads up to the count, so it costs nothing once they run. A new thread waits for
    // m_mutex, which the caller holds, before it looks at the queue.
    while (m_loaders.size() < static_cast<size_t>(m_loaderCount)) {
        const size_t index = m_loaders.size();
        m_loaders.emplace_back([this, index] { loaderMain(index); });
    }
}

void TextureCache::loaderMain(size_t index) {
    for (;;) {
        std::shared_ptr<Request> req;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto retired = [this, index] { return index >= static_cast<size_t>(m_loaderCount); };
            // The condition is tested before waiting, so a request queued or a quit set before
            // this thread got here is not missed.
            m_wake.wait(lock, [&] { return m_quit || retired() || !m_queue.empty(); });
            if (m_quit || retired()) return;
            req = m_queue.front();
            m_queue.pop_front();
        }
        // The Image's reference count is not atomic: it is made here and touched by the engine
        // thread only after the hand-over below (under the mutex).
        auto* img = new Image();
        if (img->initWithImageFile(req->fullPath)) {
            req->image = img;
        } else {
            req->failed = true;
        }
        // On success the request's reference keeps the image alive; on failure this frees it.
        img->release();
        background::simulateDelay();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const bool quit = m_quit;
            // Set last and under the lock, as it hands the request over: from then on the image
            // belongs to the engine thread. When quitting it stays false, since waitForQuit drops
            // the request.
            if (!quit) req->finished = true;
            background::end();
            if (quit) return;
        }
    }
}

} // namespace eng
