// Text atlases: pages (one image each) and the named regions packed on them.
//
// Format read (line based, LF or CRLF): a page starts at the first non-empty line and at every
// non-empty line that follows an empty one; that line is the page's image name. The page's
// "key: value" lines follow (size, format, filter, repeat). Every other line without a colon names
// a region; its indented "key: value" lines follow (rotate, xy, size, orig, offset, index; split
// and pad are read and ignored). Numbers are read as their integer part and may be negative
// (a negative orig height with the same negative offset mirrors the region top to bottom).
// "rotate: true" (or 90) means the region is stored turned 90 degrees clockwise on its page.
//
// Textures come from outside: when a page's header has been read, the page-texture hook is called
// with the page and its image path (atlas directory + "/" + name); it may set `texture`, `width`
// and `height`. When the atlas is destroyed, the page-dispose hook is called for every page.
// Set both hooks once at start-up, before any atlas is read (atlases are read on worker threads).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class RefCounted;
}

namespace skel {

enum class AtlasFormat { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class AtlasFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};
enum class AtlasWrap { ClampToEdge, Repeat, MirroredRepeat };

struct AtlasPage {
    std::string name; // image path: the atlas directory joined with the name in the file
    AtlasFormat format = AtlasFormat::RGBA8888;
    AtlasFilter minFilter = AtlasFilter::Nearest, magFilter = AtlasFilter::Nearest;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge, vWrap = AtlasWrap::ClampToEdge;
    int width = 0, height = 0;          // pixels: from the "size" line or set by the texture hook
    eng::RefCounted* texture = nullptr; // owned by the hooks: set by the texture hook, released by the dispose hook
    void* userData = nullptr;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0; // on the page, pixels; width/height unrotated
    float u = 0, v = 0, u2 = 0, v2 = 0;      // page texture coordinates of the stored rectangle (v down)
    int offsetX = 0, offsetY = 0;            // of the packed part inside the original, y up
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;
};

using PageTextureHook = std::function<void(AtlasPage& page, const std::string& path)>;
using PageDisposeHook = std::function<void(AtlasPage& page)>;
void setPageTextureHook(PageTextureHook hook);
void setPageDisposeHook(PageDisposeHook hook);

class Atlas {
  public:
    // Null (and a log line) when the file cannot be read or holds no page. Image names are relative to
    // the atlas file's folder.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, std::string* error = nullptr);
    // `dir` may be empty: then page paths are the names as written.
    static std::unique_ptr<Atlas> createFromText(const char* text, size_t length, const std::string& dir,
                                                 std::string* error = nullptr);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // First region of that name, or null.
    AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return m_pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return m_regions; }

  private:
    Atlas() = default;
    std::vector<std::unique_ptr<AtlasPage>> m_pages;
    std::vector<std::unique_ptr<AtlasRegion>> m_regions;
};

// Reads a whole file. The default reads the file system; the engine may install its own (search
// paths, packed assets). Set once at start-up.
using FileReader = std::function<bool(const std::string& path, std::string& out)>;
void setFileReader(FileReader reader);
bool readFile(const std::string& path, std::string& out);

} // namespace skel
