// PemmyUtils: small operations the scenes share (a static class without state of its own).
//
// Moving a node to another parent without a visible jump, particle effects that remove themselves
// (sounding ones, ParticleSystemQuadEx), hit tests of a touch against a skeleton slot's bounding box
// or the opaque pixels of an image, rectangle tests between nodes of a layout, a translucent marker
// rectangle, and a play-count report to the analytics service (its window kept in the settings
// store under "lastSendUmengGameCount" and "lastSendUmengTime").
//
// Layouts are passed as the framework layer they are (a layout node is an XKLayer); skeletons as the
// skeleton runtime's node that the framework's skeleton node is built on. Bad input (null nodes, a
// node without a parent, a missing slot, a pixel outside the image) gives false, null or nothing;
// nothing is logged. Engine thread only.
#pragma once

#include "engine/base/Math.h"

#include <string>

namespace eng {
class Node;
}
namespace skel {
class SkeletonNode;
}
class ParticleSystemQuadEx;
class XKLayer;
class XKSprite;
class XKTouchEvent;

class PemmyUtils {
  public:
    PemmyUtils() = delete;

    // Z-order of the particles and the marker rectangle: above a parent's ordinary children.
    static constexpr int kParticleZOrder = 9999;

    // Moves the node under newParent at the z-order, at the same world position (only the position is
    // converted; scale, rotation, tag and name stay). Its actions and schedules keep running. Nothing
    // happens without a node, its parent or a new parent, or when newParent is the node or lies below it.
    static void layerChange(eng::Node* node, eng::Node* newParent, int zOrder);

    // A self-removing sounding effect at the node's position + offset, beside the node (in its parent).
    static ParticleSystemQuadEx* playParticle(eng::Node* node, const std::string& file, const eng::Vec2& offset);
    // The same inside the node, at position in the node's space.
    static ParticleSystemQuadEx* playParticleInNode(eng::Node* node, const std::string& file,
                                                    const eng::Vec2& position);

    // A translucent (alpha 50) red, green or blue rectangle under the tag; a second call with the tag
    // moves, resizes and turns the same one and keeps its colour.
    static void createLayerColor(eng::Node* parent, const eng::Rect& rect, int tag, float rotation);

    // The node's world content rectangle with its origin in the layout's space, its size divided by
    // TO_SCALE_HEIGHT and then scaled by (sx, sy) about its centre. Zero for a null node or layout and
    // for a node that is no framework image, layer or skeleton node.
    static eng::Rect getContentRectInJson(XKLayer* layout, eng::Node* node, float sx, float sy);
    // The node's position in the space of the layout's parent (not of the layout itself).
    static eng::Vec2 getPositionFromNode(XKLayer* layout, eng::Node* node);
    // mode 0: a's position inside b's rectangle; mode 1: a's rectangle meets b's (scaled by sx, sy);
    // any other mode, or a null node: false.
    static bool isNodeInOtherNode(XKLayer* layout, eng::Node* a, eng::Node* b, float sx, float sy, int mode);

    // Whether the touch lies inside the bounding box that the slot shows in the skeleton's current pose.
    static bool isClickInSkeleton(skel::SkeletonNode* skeleton, const char* slotName, XKTouchEvent* touch);
    // Whether the touched pixel of the image node's file is not fully empty (any channel non-zero).
    // The node's space is taken as pixel space, so it suits nodes that show their whole image unscaled.
    // Decodes the file on every call: for touch handlers, never per frame.
    static bool isClickSpriteHaveColor(XKSprite* node, XKTouchEvent* touch);

    // Counts a play; once a window of two whole days is over, reports its count's bucket
    // ("gametime_lessthan3" ... "gametime_morethan24") and opens the next window with count 1.
    static void umengCount();
};
