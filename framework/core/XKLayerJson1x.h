// XKLayerJson1x: the layout of the editor's older file generation, marked by a top-level
// "widgetTree". Nodes are objects with "classname", "options" and "children"; the file may name
// sprite sheets ("textures" with their images in "texturesPng", relative to the layout's folder)
// and named animations ("animation" -> "actionlist") played with engine actions.
//
// Reading, per node: the kind from its "classname" (unknown kinds are left out with their subtree
// and a log line), its options ("options", whose own "classname" decides how they apply), then
// its children, each moved by its parent's anchor point (x + parent width x anchor x, likewise y)
// and saving its position. Every node is registered and named by its "name"; the root's options
// go to the layout itself, which is not registered.
//
// Sprite-sheet mode: when "textures" has at least one entry and as many as "texturesPng", every
// sheet is added to the sprite-frame cache and image paths are frame names.
//
// Animations: each frame of a node is one step of (frame number - previous) x "unittime" seconds
// that moves (relative to the parent's anchor point), turns, scales and fades at once, with the
// ease of its "tweenType"; a node's steps run in sequence, forever when the animation loops.
// The animation arguments loop, target and onStart are not used (the file decides), and the
// plays answer null: there is no timeline object in this generation.
#pragma once

#include "framework/core/XKJsonAnimation.h"
#include "framework/core/XKLayerJson.h"

#include <map>
#include <memory>

struct PreloadJsonResourceInfo;

class XKLayerJson1x : public XKLayerJson {
  public:
    static XKLayerJson1x* create(const std::string& file);
    // Two-phase creation: initFromJson or initFromJsonFile comes next.
    XKLayerJson1x() = default;
    ~XKLayerJson1x() override;

    // The kind of a "classname" (JsonNodeNone for anything unknown).
    static int getJsonNodeType(const char* className);

    // ---- resource scans of the preloader (any thread) ---------------------------------------------
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* document);
    static void parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info, bool usesSheets);

    // ---- XKLayerJson ------------------------------------------------------------------------------
    eng::Node* createJsonNodeByType(const std::string& name, int kind, const char* file, const char* secondFile,
                                    bool horizontal) override;
    bool initFromJson(const skel::Json* document, const std::string& file) override;
    XKActionTimeline* playAllAnimation(bool stopOthers, bool loop, eng::Node* target,
                                       const AnimationStartCallback& onStart) override;
    XKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                    const AnimationStartCallback& onStart) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;

    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);
    virtual bool initFromJsonFile(const std::string& file);

    bool isSpriteSheetMode() const { return m_spriteSheetMode; }
    // Null for a name the layout has not.
    XKJsonAnimation* getJsonAnimation(const char* name) const;
    size_t getAnimationCount() const { return m_animations.size(); }

  protected:
    eng::Node* createAndReadJsonNode(const skel::Json* o);
    eng::Node* readJsonNode(const skel::Json* o, eng::Node* node);
    eng::Node* readJsonNodeOptions(const skel::Json* options, eng::Node* node, int kind, const std::string& name);
    // Null (with a log line) when the options name no skeleton files or the skeleton does not load.
    eng::Node* createSkeletonFromOptions(const skel::Json* options, const std::string& name);
    // The part of the options that belongs to the node's kind.
    void applyKindOptions(eng::Node* node, const skel::Json* options, int applyKind);
    void readJsonAnimation(const skel::Json* animation);
    eng::Action* readJsonNodeAnimation(const skel::Json* nodeAnimation, eng::Node* node, float unitTime, bool loop,
                                       float* end);

  private:
    bool m_spriteSheetMode = false;
    std::map<std::string, std::unique_ptr<XKJsonAnimation>> m_animations;
};
