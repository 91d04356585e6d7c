// XKLayerJson2x: the layout of the editor's newer scene export. Every node is an object with its
// kind in "ctype", its settings as members and its children in "Children"; the scene's animation
// is a set of timelines with named ranges (XKActionTimeline).
//
// Reading ("Content" -> "Content" -> "ObjectData"), per node: build by kind, the kind's options,
// then the name and the general options (tag, anchor, position, scale, rotation and skews, colour,
// visibility, alpha, action tag, user string, "CallBackName"), then registration, then the
// children at local z-orders 10, 20, 30, ... in file order (skipped children take no number),
// each saving its properties. The root object's options go to the layout itself, which is never
// registered. Floats of positions, anchors, scales, rotations, colour vectors and sizes are cut to
// two decimals toward zero. The timeline, when the file has one, is bound and paused at frame 0.
//
// Plays run a clone of the layout's timeline (tag 32019) on the layout, or on a target node, and
// answer it; without a timeline they do nothing and answer null.
//
// Bad input: kinds that are not known, files that cannot be loaded (skeletons, particles, tile
// maps) and nested layouts that include themselves are left out with a log line; the rest of the
// file is read on.
#pragma once

#include "framework/core/XKLayerJson.h"

struct PreloadJsonResourceInfo;

class XKLayerJson2x : public XKLayerJson {
  public:
    static XKLayerJson2x* create(const std::string& file);
    // Empty (a nested layout before it reads its file).
    static XKLayerJson2x* createEmpty();
    // Two-phase creation: initFromJson or initFromJsonFile comes next.
    XKLayerJson2x() = default;
    ~XKLayerJson2x() override;

    static int getJsonNodeType(const skel::Json* nodeObject);

    // ---- resource scans of the preloader (any thread) ---------------------------------------------
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* record, const skel::Json* document);
    static void parseJsonPreloadNode(const skel::Json* nodeObject, PreloadJsonResourceInfo* record);
    static void parseJsonPreloadNodeFilePath(const skel::Json* nodeObject, const char* member,
                                             PreloadJsonResourceInfo* record);
    static void parseJsonPreloadNodeAnimations(const skel::Json* timelines, PreloadJsonResourceInfo* record);

    // ---- parse helpers (each takes the member's object, which may be missing) ----------------------
    static eng::Vec2 parseJsonPosition(const skel::Json* o);
    static eng::Size parseJsonSize(const skel::Json* o, bool* present = nullptr);
    static eng::Vec2 parseJsonScale(const skel::Json* o);
    static eng::Vec2 parseJsonAnchorPoint(const skel::Json* o);
    static eng::Rgb8 parseJsonColor(const skel::Json* o);
    // The "Path", or null for a missing object, a missing or an empty path.
    static const char* parseJsonFilePath(const skel::Json* o);
    static eng::BlendFunc parseJsonBlendFunc(const skel::Json* o);
    static int parseJsonTextHAlignment(const skel::Json* o);
    static int parseJsonTextVAlignment(const skel::Json* o);

    // ---- XKLayerJson ------------------------------------------------------------------------------
    eng::Node* createJsonNodeByType(const std::string& name, int kind, const char* file, const char* secondFile,
                                    bool horizontal) override;
    bool initFromJson(const skel::Json* document, const std::string& file) override;
    XKActionTimeline* playAllAnimation(bool stopOthers, bool loop, eng::Node* target,
                                       const AnimationStartCallback& onStart) override;
    // A null or empty name plays the whole timeline.
    XKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                    const AnimationStartCallback& onStart) override;
    // Only the timelines with keyframes in the range.
    XKActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                        const AnimationStartCallback& onStart) override;
    // Only the keyframes in the range.
    XKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                              const AnimationStartCallback& onStart) override;
    // Every position keyframe moved by the target's position; the target plays (a null name: whole).
    XKActionTimeline* playAnimationRelative(eng::Node* target, const char* name, bool stopOthers, bool loop,
                                            const AnimationStartCallback& onStart) override;
    // Every layout timeline run on the layout itself (not those run on targets).
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    XKActionTimeline* getActionTimeline() const override { return m_actionTimeline; }

    // ---- the reader's own operations --------------------------------------------------------------
    virtual XKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                                      const AnimationStartCallback& onStart, bool framesOnly);
    // Each kind reader answers the node to keep, or null to drop it with its subtree.
    virtual eng::Node* readJsonNodeOptionsGeneral(const skel::Json* o, eng::Node* node, int kind);
    virtual eng::Node* readJsonNodeOptionsLayer(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsSprite(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsImageView(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsButton(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsParticle(const skel::Json* o, const std::string& name);
    virtual eng::Node* readJsonNodeOptionsSpine(const skel::Json* o, const std::string& name);
    virtual eng::Node* readJsonNodeOptionsLabel(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsBMFont(const skel::Json* o, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsScrollLayer(const skel::Json* o, const std::string& name, int kind);
    virtual eng::Node* readJsonNodeOptionsTMXTiledMap(const skel::Json* o, const std::string& name);
    virtual eng::Node* readJsonNodeOptionsLayerJson(const skel::Json* o, eng::Node* node);
    virtual bool initFromJsonFile(const std::string& file);

  protected:
    // `kind` and `name` are the object's, read once by the caller.
    eng::Node* readJsonNode(const skel::Json* o, eng::Node* node, int kind, const std::string& name);
    eng::Node* createAndReadJsonNode(const skel::Json* o, int* kind);
    eng::Node* readJsonNodeOptions(const skel::Json* o, eng::Node* node, int kind, const std::string& name);

  private:
    // Steps 1-7 of every play; target null plays on the layout.
    XKActionTimeline* startClone(bool stopOthers, eng::Node* target, const AnimationStartCallback& onStart,
                                 const char* onlyName, bool framesOnly);

    XKActionTimeline* m_actionTimeline = nullptr; // one reference held
    // The node just built from its image file, whose sprite options need not load the file again.
    const eng::Node* m_builtWithFile = nullptr;
};
