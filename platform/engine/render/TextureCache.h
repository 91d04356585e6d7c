// The texture cache: one texture per key, where a key is a file's full path (files resolved through
// eng::FileUtils' search paths) or a name given with an image.
//
// The cache holds one reference to every texture it stores; "unused" means nothing else holds one
// (reference count exactly 1). Engine thread only, except the image decoding of asynchronous loads,
// which runs on the cache's loader threads (one unless set otherwise, started at the first
// asynchronous load).
//
// Asynchronous loads, `addImageAsync(path, onLoaded, onFailed)` (the failure callback is an engine
// extension the framework's sprites rely on to drop what they hold for a load), in order:
//   1. the path is resolved to a full path; nothing found: onFailed at once (if set), nothing queued;
//   2. a texture already cached for the full path: onLoaded at once with it;
//   3. otherwise the request is queued for the loader thread, and the per-frame completion handler
//      is scheduled on the director's scheduler if it is not running.
// A loader decodes the file; a decode that fails marks the request failed. The completion handler
// takes finished requests in request order (never one whose elder is still decoding), several per
// frame up to an upload budget counted in pixel bytes (so a frame takes the same requests on any
// machine), and at least one when one is ready: a decoded image becomes a texture
// stored under the full path (a texture cached meanwhile for that path is used instead) and goes to
// onLoaded; without an image the cache is looked up (another request may have made the texture) and
// onLoaded gets what is there; when nothing is there and the request failed, onFailed runs instead
// of onLoaded; when nothing is there and it did not fail, onLoaded gets null. The handler stops
// when no request is pending. Callbacks always run on the engine thread.
#pragma once

#include "engine/base/RefCounted.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

class Image;
class Texture2D;

class TextureCache : public RefCounted {
  public:
    using LoadedCallback = std::function<void(Texture2D*)>;
    using FailedCallback = std::function<void()>;

    // Made at first use; registers removeUnusedTextures with the director's purgeCachedData.
    static TextureCache* getInstance();
    // Stops the loader thread, drops pending callbacks and releases every texture (tests, shutdown).
    static void destroyInstance();

    // Synchronous load; null (with a log line) when the file can't be found, decoded or uploaded.
    // The texture belongs to the cache; retain it to keep it beyond a removal.
    Texture2D* addImage(const std::string& path);
    // Stores a texture made from the image under `key` as given; an existing entry is returned unchanged.
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed = nullptr);
    // Pending asynchronous loads of the path (all of them) keep decoding but call nothing.
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();

    // The texture for a key as given or, failing that, for the key resolved as a file name.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key of a cached texture, "" when it is not cached.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Releases every texture nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();

    size_t getTextureCount() const { return m_textures.size(); }
    // Asynchronous requests not yet handed to their callbacks.
    size_t getPendingAsyncCount() const { return m_pending; }
    // One line per texture (key, size, format, references) and a total; for the log.
    std::string getCachedTextureInfo() const;

    // Stops and joins the loader threads; requests not finished are dropped without callbacks.
    void waitForQuit();
    // How many threads decode asynchronous loads (at least 1). Fewer: the extra threads finish the
    // image they decode and stop. Engine thread.
    void setLoaderThreadCount(int count);
    int getLoaderThreadCount() const { return m_loaderCount; }

    ~TextureCache() override;

  private:
    struct Request;
    TextureCache() = default;
    std::string resolve(const std::string& path) const;
    Texture2D* storeImage(Image* image, const std::string& key);
    void loaderMain(size_t index);
    void startLoaders(); // under m_mutex
    void handleFinished(float dt);
    void deliver(Request& req);
    void ensureHandlerScheduled();

    std::unordered_map<std::string, Texture2D*> m_textures;
    // Names as asked for, with the key they resolved to, for one resolution generation of the file
    // access: a texture asked for again by name is found without touching the file system.
    std::unordered_map<std::string, std::string> m_keyByName;
    unsigned m_keyByNameGeneration = 0;

    // Loader hand-over. m_queue, the requests' finished flags and m_loaderCount are guarded by
    // m_mutex; m_loaders is the engine thread's.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Request>> m_queue;
    std::deque<std::shared_ptr<Request>> m_inFlight; // engine thread: every pending request, in order
    std::vector<std::thread> m_loaders;
    int m_loaderCount = 1;
    bool m_quit = false;
    size_t m_pending = 0; // engine thread only
    int m_purgeHookId = 0;
};

} // namespace eng
