// XKLayerJson: a node tree built from one layout file of the UI editor, with a registry from node
// name to node so that a screen finds its pieces by name (`getSubSprite("close")`).
//
// Two file generations exist, read by two subclasses: XKLayerJson1x (the older "widgetTree"
// files) and XKLayerJson2x (scene exports with timelines). `create(file)` parses the file once and
// picks the reader by the document's content (XKLayerJsonFactory.cpp).
//
// Registry: two parallel lists, keys and nodes, in the order the reader built the nodes (depth
// first, a parent before its children, siblings in file order). Names need not be unique; every
// lookup answers the first entry with that key, compared byte by byte. Each entry holds one
// reference to its node, so a node that game code takes out of the tree by hand is never handed
// out destroyed; it lives on until its entry goes (removeSubNode, replaceSubNode, a new read or
// the layout's destruction). The tree still owns the nodes that are in it.
//
// Node kinds (JsonNodeType) decide the class built; createJsonNodeByType builds kinds 1 to 9 here
// and each generation adds its own. Member lookups in the readers ignore letter case.
//
// The static reading functions keep no state and are also used by the preloader's workers.
#pragma once

#include "framework/core/XKLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Label;
class ParticleSystemQuad;
class TMXTiledMap;
} // namespace eng
namespace skel {
struct Json;
class JsonDocument;
} // namespace skel

class XKActionTimeline;
class XKButton;
class XKScrollLayer;
class XKSkeletonAnimation;
class XKSprite;
class XKSpriteImageView;

enum JsonNodeType {
    JsonNodeNone = 0,       // not recognised: the node and its subtree are skipped
    JsonNodeLayer = 1,      // XKLayer
    JsonNodeSprite = 2,     // XKSprite
    JsonNodeButton = 3,     // XKButton
    JsonNodeText = 4,       // text label
    JsonNodeSkeleton = 5,   // XKSkeletonAnimation (cached data first)
    JsonNodeBitmapText = 6, // text label with a bitmap font
    JsonNodeScroll = 7,     // XKHScrollLayer or XKVScrollLayer
    JsonNodeList = 8,       // as 7
    JsonNodePage = 9,       // as 7
    JsonNodeImageView = 10, // generation 2: XKSpriteImageView
    JsonNodeParticle = 11,  // generation 2: particle system
    JsonNodeLayout = 12,    // generation 2: nested XKLayerJson2x
    JsonNodeTileMap = 13,   // generation 2: tile map
};

class XKLayerJson : public XKLayer {
  public:
    using AnimationStartCallback = std::function<void(XKActionTimeline*)>;

    // Action tag of the layout timelines (and of nothing else).
    static constexpr int kTimelineActionTag = 32019;
    // Nodes inside nodes, as deep as a layout may go: a deeper file is refused (it would take the
    // reader's stack, which is small on the preloader's workers).
    static constexpr int kMaxNodeDepth = 100;
    // Tag of the backgrounds a layout puts in a layer's protected node.
    static constexpr int kBackgroundTag = 32020;

    // ---- factory and reading (static) --------------------------------------------------------------
    // A ready layout of the file's generation, or null (missing, empty or unparsable file).
    static XKLayerJson* create(const std::string& file);
    // The whole file through the search paths; empty when it is missing.
    static std::string readJsonFileData(const std::string& file);
    // Owned by the caller; null for an empty buffer or invalid JSON (with a log line).
    static std::unique_ptr<skel::JsonDocument> readJsonFromFile(const std::string& file);
    static void disposeJson(std::unique_ptr<skel::JsonDocument>& document);
    // The top-level object has a member "widgetTree".
    static bool isJson1x(const skel::Json* document);
    static const skel::Json* Json_getItemAt(const skel::Json* node, int index);
    // True exactly for the literal true; a member of another type reads false; missing: def.
    static bool Json_getBool(const skel::Json* node, const char* key, bool def);

    ~XKLayerJson() override;

    // ---- registry ----------------------------------------------------------------------------------
    int getSubNodeCount() const { return static_cast<int>(m_keys.size()); }
    int getSubNodeIndexByKey(const std::string& key) const;
    const char* getSubKeyByNode(const eng::Node* node) const;
    const char* getSubKeyByIndex(int index) const;
    eng::Node* getSubNodeByIndex(int index) const;
    eng::Node* getSubNode(const std::string& key) const { return getSubNodeByIndex(getSubNodeIndexByKey(key)); }
    XKBase* getSubBase(const std::string& key) const;
    void addSubNode(const std::string& key, eng::Node* node);
    void setSubNode(const std::string& key, eng::Node* node);
    void removeSubNode(const std::string& key, bool cleanup);
    void replaceSubNode(const std::string& key, eng::Node* newNode, bool copyProperties);

    XKSprite* getSubSprite(const std::string& key) const;
    XKSpriteImageView* getSubImageView(const std::string& key) const;
    XKLayer* getSubLayer(const std::string& key) const;
    XKButton* getSubButton(const std::string& key) const;
    eng::Label* getSubLabel(const std::string& key) const;
    XKSkeletonAnimation* getSubSkeleton(const std::string& key) const;
    XKScrollLayer* getSubScrollLayer(const std::string& key) const;
    eng::ParticleSystemQuad* getSubParticle(const std::string& key) const;
    XKLayerJson* getSubLayerJson(const std::string& key) const;
    eng::TMXTiledMap* getSubTMXTiledMap(const std::string& key) const;

    // effect: 0 no pressed feedback, 1 the default one, other values leave it. The game passes
    // (key, callback, -1, 0, true).
    XKBase* setSubNodeOnClick(const std::string& key, const TouchCallback& onClick, int effect, int priority,
                              bool swallow);

    const std::string& getJsonFileName() const { return m_jsonFileName; }

    // ---- virtual operations ----------------------------------------------------------------------
    // A new node of the kind (autoreleased) or null. file/secondFile: skeleton json and atlas, or the
    // particle / tile-map file; horizontal: scroll direction of kinds 7 to 9.
    virtual eng::Node* createJsonNodeByType(const std::string& name, int kind, const char* file, const char* secondFile,
                                            bool horizontal);
    // Once per node below the root, after its options and children, before it joins its parent.
    virtual void readJsonNodeCompleted(const std::string& name, eng::Node* node) {}
    virtual XKActionTimeline* playAllAnimation(bool stopOthers, bool loop, eng::Node* target,
                                               const AnimationStartCallback& onStart) = 0;
    virtual XKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                            const AnimationStartCallback& onStart) = 0;
    virtual XKActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                                const AnimationStartCallback& onStart) {
        return nullptr;
    }
    virtual XKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                                      const AnimationStartCallback& onStart) {
        return nullptr;
    }
    virtual XKActionTimeline* playAnimationRelative(eng::Node* target, const char* name, bool stopOthers, bool loop,
                                                    const AnimationStartCallback& onStart) {
        return nullptr;
    }
    virtual void stopAllAnimation() = 0;
    virtual float getAnimationDuration(const char* name) = 0;
    virtual XKActionTimeline* getActionTimeline() const { return nullptr; }
    // The base remembers the file, removes every child and empties the registry (document unused).
    virtual bool initFromJson(const skel::Json* document, const std::string& file);

  protected:
    XKLayerJson() = default;

    // Counts the node levels being read; `tooDeep` stays set once a level beyond the limit came.
    struct NodeDepth {
        explicit NodeDepth(XKLayerJson& layout) : m_layout(layout) { ++layout.m_nodeDepth; }
        ~NodeDepth() { --m_layout.m_nodeDepth; }
        bool tooDeep() {
            if (m_layout.m_nodeDepth > kMaxNodeDepth) m_layout.m_tooDeep = true;
            return m_layout.m_tooDeep;
        }
        NodeDepth(const NodeDepth&) = delete;
        NodeDepth& operator=(const NodeDepth&) = delete;

      private:
        XKLayerJson& m_layout;
    };
    bool isTooDeep() const { return m_tooDeep; }
    // Parses the file and hands its root to initFromJson; false for a missing or unparsable file.
    bool initFromParsedFile(const std::string& file);

  private:
    int m_nodeDepth = 0;
    bool m_tooDeep = false;
    std::string m_jsonFileName;
    std::vector<std::string> m_keys;
    std::vector<eng::RefPtr<eng::Node>> m_nodes; // parallel to m_keys
};
