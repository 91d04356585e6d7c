// The sprite-frame cache: frames by name, read from sprite-sheet property lists.
//
// Sheet format: a dictionary with "frames" (frame name -> frame dictionary) and "metadata"
// ("format", "textureFileName" or "realTextureFileName", "size"). Frame keys by format:
//   0     "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"
//   1, 2  "frame" {{x,y},{w,h}}, "offset" {x,y}, "sourceSize" {w,h}; 2 adds "rotated"
//   3     "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated", "aliases"
//         (other names of the same frame)
// Rectangles are in texture pixels from the top-left (see SpriteFrame.h). The texture comes from
// the texture cache: the one given, or the metadata's file name taken relative to the sheet's
// folder, or else the sheet's name with ".png" for ".plist".
//
// Bad input: a sheet that is missing, malformed or of an unknown format, or whose texture can't
// be loaded, adds nothing and answers false with a log line. A frame whose rectangle is empty or
// reaches outside the texture is skipped with a log line; the others are added. A name that is
// already cached is replaced by the newer frame. Engine thread only.
#pragma once

#include "engine/base/RefCounted.h"
#include "engine/base/Value.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
  public:
    // Made at first use; registers removeUnusedSpriteFrames with the director's purgeCachedData.
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // A sheet already read (`key` names it for removeSpriteFramesFromFile; may be empty).
    bool addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture, const std::string& key = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // The frame of a name or of one of its aliases; null when neither is cached.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Releases every frame nothing else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return m_frames.size(); }

    ~SpriteFrameCache();

  private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;
    void eraseFrame(const std::string& name);

    std::unordered_map<std::string, SpriteFrame*> m_frames;             // one reference each
    std::unordered_map<std::string, std::string> m_aliases;             // alias -> frame name
    std::unordered_map<std::string, std::vector<std::string>> m_sheets; // sheet key -> frame names
    int m_purgeHookId = 0;
};

} // namespace eng
