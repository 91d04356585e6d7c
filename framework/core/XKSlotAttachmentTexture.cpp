// Slot-attachment texture registry and the atlas page hooks (see the header for the rules).
#include "framework/core/XKSlotAttachmentTexture.h"
#include "framework/core/XKLog.h"

#include "android/AndroidLog.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Atlas.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Built on first use, so a caller running during static initialisation still finds it constructed.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, eng::Texture2D*>& registry() {
    static std::map<std::string, eng::Texture2D*> r;
    return r;
}

// Holds the default id until the glue is installed. That id matches no running thread, so
// isSkeletonGlueEngineThread is false everywhere before then.
std::atomic<std::thread::id>& engineThread() {
    static std::atomic<std::thread::id> id{std::thread::id()};
    return id;
}

// The set of the innermost Use scope open on this thread, null outside such a scope. Being per
// thread, it needs no lock.
thread_local XKHandedPageTextures* t_handed = nullptr;

// Takes no reference itself: the caller must already own the one that the page will give back on
// disposal. The texture must not be null.
void setPage(skel::AtlasPage& page, eng::Texture2D* texture) {
    page.texture = texture;
    page.width = texture->getPixelsWide();
    page.height = texture->getPixelsHigh();
}

void releaseOnEngineThread(eng::Texture2D* texture) {
    if (isSkeletonGlueEngineThread())
        texture->release();
    else
        eng::Scheduler::postToEngineThread([texture] { texture->release(); });
}

// Engine thread: the page takes one reference to the registry's or the cache's texture.
void attachPageTexture(skel::AtlasPage& page, const std::string& path) {
    // The registry is asked first, so a texture registered under a path hides an image file of the
    // same name.
    eng::Texture2D* texture = _getSlotAttachmentTexture(path);
    if (!texture) texture = eng::TextureCache::getInstance()->addImage(path);
    if (!texture) {
        xkLog("_spAtlasPage_createTexture", path.c_str());
        return;
    }
    // Balances the release in _spAtlasPage_disposeTexture; without it, disposing the page would
    // drop a reference that belongs to someone else.
    texture->retain();
    setPage(page, texture);
}

} // namespace

// ---- page textures handed to a worker -------------------------------------------------------------

XKHandedPageTextures::~XKHandedPageTextures() {
    for (auto& held : m_textures)
        releaseOnEngineThread(held.second);
}

void XKHandedPageTextures::take(const std::set<std::string>& images) {
    for (const std::string& image : images) {
        // An image already held is skipped before the retain: emplace would refuse the duplicate
        // and the extra reference would never be given back.
        if (m_textures.count(image)) continue;
        eng::Texture2D* texture = _getSlotAttachmentTexture(image);
        if (!texture) texture = eng::TextureCache::getInstance()->getTextureForKey(image);
        if (!texture) continue;
        texture->retain();
        m_textures.emplace(image, texture);
    }
}

eng::Texture2D* XKHandedPageTextures::give(const std::string& image) {
    auto it = m_textures.find(image);
    if (it == m_textures.end()) return nullptr;
    eng::Texture2D* texture = it->second;
    // Erasing passes the reference on without touching the count. A second page with the same
    // image therefore gets null here and takes the slower way through the engine thread.
    m_textures.erase(it);
    return texture;
}

// Remembers the set that was active before, so scopes can nest: the inner one hides the outer
// until it closes. A scope must close on the thread that opened it.
XKHandedPageTextures::Use::Use(XKHandedPageTextures& textures) : m_previous(t_handed) { t_handed = &textures; }

XKHandedPageTextures::Use::~Use() { t_handed = m_previous; }

// ---- registry -------------------------------------------------------------------------------------

void _addSlotAttachmentTexture(const std::string& key, eng::Texture2D* texture) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().emplace(key, texture);
}

eng::Texture2D* _getSlotAttachmentTexture(const std::string& key) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(key);
    // The lock covers the lookup alone. The pointer comes back without a reference and is good
    // only while whoever registered the texture keeps it alive.
    return it == registry().end() ? nullptr : it->second;
}

void _removeSlotAttachmentTexture(const std::string& key) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(key);
}

void _clearSlotAttachmentTexture() {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().clear();
}

// ---- page hooks -----------------------------------------------------------------------------------

void _spAtlasPage_createTexture(skel::AtlasPage& page, const std::string& path) {
    // The engine thread must do the work directly; posting to itself and then waiting would never
    // end.
    if (isSkeletonGlueEngineThread()) {
        attachPageTexture(page, path);
        return;
    }
    if (t_handed) {
        if (eng::Texture2D* texture = t_handed->give(path)) {
            // No retain here, because give has already handed over a reference.
            setPage(page, texture);
            return;
        }
    }
    // A worker reading an atlas: the texture cache and reference counts are the engine thread's.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The task borrows page and path from this frame, which the wait below keeps in place while
    // attachPageTexture runs. A missing image ends the wait as well: the page is left alone and
    // the promise is still set.
    eng::Scheduler::postToEngineThread([&page, &path, &done] {
        attachPageTexture(page, path);
        done.set_value();
    });
    finished.wait();
}

void _spAtlasPage_disposeTexture(skel::AtlasPage& page) {
    eng::RefCounted* texture = page.texture;
    // Cleared before the release, so disposing the same page twice gives back one reference, not
    // two.
    page.texture = nullptr;
    if (!texture) return;
    releaseOnEngineThread(static_cast<eng::Texture2D*>(texture));
}

// ---- installation ---------------------------------------------------------------------------------

void installSkeletonRuntimeGlue() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Recorded before the hooks go in, so the first page they handle can already tell which
        // thread it is on.
        engineThread().store(std::this_thread::get_id());
        skel::setFileReader([](const std::string& path, std::string& out) {
            return eng::FileUtils::getInstance()->readFile(path, out);
        });
        skel::setPageTextureHook(_spAtlasPage_createTexture);
        skel::setPageDisposeHook(_spAtlasPage_disposeTexture);
    });
}

bool isSkeletonGlueEngineThread() { return engineThread().load() == std::this_thread::get_id(); }
