// The framework's glue to the skeleton runtime: where atlas pages get their textures, and the
// registry of textures that exist only in memory (a render texture's picture, say) so that the
// runtime's atlas reader can find them by a key as if they were image files.
//
// Page textures. `_spAtlasPage_createTexture` is the runtime's page-texture hook: for every page
// of every atlas read it takes the registry's texture for the page's image path, otherwise the
// texture cache's (loading the image synchronously when it is not cached), takes one reference to
// it and stores it with its pixel size on the page. `_spAtlasPage_disposeTexture` gives that
// reference back. A page whose image can be neither found nor loaded keeps no texture (its
// regions draw nothing) and a log line says which.
//
// Threads. Textures and the texture cache belong to the engine thread, but atlases are also read
// on the layout preloader's workers. On any other thread the page hook therefore hands its work
// to the engine thread and waits for it (the engine thread never waits for a worker, so this
// cannot deadlock); the dispose hook hands the release over without waiting. The registry itself
// is guarded by a mutex, so its readers and writers may sit on any thread.
//
// The registry takes no reference: whoever registers a texture keeps it alive until it removes
// the key.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace eng {
class Texture2D;
}
namespace skel {
struct AtlasPage;
}

// Inserts the key when it is absent; a key already present keeps its texture.
void _addSlotAttachmentTexture(const std::string& key, eng::Texture2D* texture);
eng::Texture2D* _getSlotAttachmentTexture(const std::string& key);
// The texture is not released.
void _removeSlotAttachmentTexture(const std::string& key);
// Erases every key, releasing nothing.
void _clearSlotAttachmentTexture();

// Page textures handed to a worker ahead of its atlas reads, so that the page hook need not wait a
// frame for the engine thread. `take` (engine thread) holds one reference to the registry's or
// the cache's texture of each listed image already loaded (nothing is loaded). While a `Use` scope
// is open on a worker, that worker's page hook gives a page of a listed image the held reference
// (once per image; anything else waits for the engine thread as before). References not given away
// are handed back to the engine thread when the set is destroyed.
class XKHandedPageTextures {
  public:
    XKHandedPageTextures() = default;
    ~XKHandedPageTextures();
    XKHandedPageTextures(XKHandedPageTextures&& other) noexcept : m_textures(std::move(other.m_textures)) {
        other.m_textures.clear();
    }
    XKHandedPageTextures(const XKHandedPageTextures&) = delete;
    XKHandedPageTextures& operator=(const XKHandedPageTextures&) = delete;

    void take(const std::set<std::string>& images);

    class Use {
      public:
        explicit Use(XKHandedPageTextures& textures);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        XKHandedPageTextures* m_previous;
    };

    // The held reference for the image, now the caller's; null when none is held.
    eng::Texture2D* give(const std::string& image);

  private:
    std::map<std::string, eng::Texture2D*> m_textures;
};

void _spAtlasPage_createTexture(skel::AtlasPage& page, const std::string& path);
void _spAtlasPage_disposeTexture(skel::AtlasPage& page);

// Installs the two page hooks and a file reader that resolves skeleton and atlas files through the
// engine's search paths. Runs once per process; the thread of the first call is taken as the
// engine thread, so call it from there (the skeleton data cache and the skeleton node do) before
// any atlas is read.
void installSkeletonRuntimeGlue();
// True on the thread that first installed the glue.
bool isSkeletonGlueEngineThread();
