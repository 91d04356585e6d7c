// The scene-graph node.
//
// Life cycle, in this order: create -> init() -> (added under a running parent) onEnter() ->
// onEnterTransitionDidFinish() ... onExitTransitionDidStart() -> onExit() -> cleanup() (when
// removed with clean-up) -> destructor. onEnter/onExit recurse into children after the node's own
// handling; entering resumes the node's actions, schedules and listeners, exiting pauses them.
//
// Children are kept sorted by local z-order; equal z-orders keep the order they were added in
// (a stable sort on an arrival counter). Visit order: children with z < 0, the node itself, the rest.
//
// Transforms: position is the anchor point's place in the parent (unless the anchor is ignored for
// positioning, then the bottom-left corner). Positive rotation turns clockwise. Skews in degrees.
// Opacity and colour cascade to children only when the cascade flag is on (off by default).
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// Flags passed down during visit.
enum NodeFlags : uint32_t {
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
    FLAGS_RENDER_AS_3D = 1u << 3,
    FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

class Node : public RefCounted {
  public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // ---- children ------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const RefVector<Node>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    // Room for this many children in all, for a caller about to add them one by one.
    void reserveChildren(size_t count) { m_children.reserve(count); }
    Node* getParent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    virtual void setGlobalZOrder(float z) { m_globalZOrder = z; }
    float getGlobalZOrder() const { return m_globalZOrder; }
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    void setUserObject(RefCounted* obj);
    RefCounted* getUserObject() const { return m_userObject; }

    // ---- geometry ------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    virtual void setPositionZ(float z);
    float getPositionZ() const { return m_positionZ; }
    Vec3 getPosition3D() const { return {m_position.x, m_position.y, m_positionZ}; }
    void setPosition3D(const Vec3& p) {
        setPosition(Vec2(p.x, p.y));
        setPositionZ(p.z);
    }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float s);
    virtual void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    virtual void setScaleZ(float sz);
    // The uniform getter answers X, also when X and Y differ.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getScaleZ() const { return m_scaleZ; }

    // Rotation sets both rotation skews. Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotationSkewX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return m_rotationSkewX; }
    float getRotationSkewY() const { return m_rotationSkewY; }
    // Rotation about the three axes for 3D nodes (degrees); z is the 2D rotation.
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 getRotation3D() const { return {m_rotationX3D, m_rotationY3D, m_rotationSkewX}; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // ---- opacity and colour --------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacityEnabled; }
    virtual void setColor(const Rgb8& color);
    const Rgb8& getColor() const { return m_realColor; }
    const Rgb8& getDisplayedColor() const { return m_displayedColor; }
    virtual void updateDisplayedColor(const Rgb8& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColorEnabled; }
    // Recompute the displayed value from the parent (when it cascades) and pass it down.
    void updateCascadeOpacity();
    void updateCascadeColor();
    // Cascading switched off: the children get 255 / white as their parent's displayed value.
    virtual void disableCascadeOpacity();
    virtual void disableCascadeColor();

    // ---- camera mask ----------------------------------------------------------------------
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return m_cameraMask; }
    // The flag of the camera being drawn (set by whoever draws through a camera; 1 = default camera).
    static void setVisitingCameraFlag(unsigned short flag);
    static unsigned short getVisitingCameraFlag();
    bool isVisitableByVisitingCamera() const { return (m_cameraMask & getVisitingCameraFlag()) != 0; }

    // ---- transforms -----------------------------------------------------------------------
    virtual const Mat4& getNodeToParentTransform() const;
    AffineTransform getNodeToParentAffineTransform() const { return getNodeToParentTransform().toAffine(); }
    Mat4 getNodeToWorldTransform() const;
    AffineTransform getNodeToWorldAffineTransform() const { return getNodeToWorldTransform().toAffine(); }
    // A flat 2D chain whose depth scale is 0 (a uniform scale from 0 grown back in x and y only)
    // still maps its plane one to one: its plane part is inverted then, not the singular 4x4.
    Mat4 getWorldToNodeTransform() const;
    AffineTransform getWorldToNodeAffineTransform() const { return getWorldToNodeTransform().toAffine(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const; // relative to the anchor point
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // Box of the content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    // True when the local transform changed since it was last computed.
    bool isTransformDirty() const { return m_transformDirty; }

    // ---- running state and life cycle -----------------------------------------------------
    bool isRunning() const { return m_running; }
    Scene* getScene() const;
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, scheduled callbacks and listeners; recurses into children.
    virtual void cleanup();

    // ---- visiting and drawing -----------------------------------------------------------------
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
    // The flags for this node given the parent's; updates the model-view transform when dirty.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    const Mat4& getModelViewTransform() const { return m_modelViewTransform; }

    // ---- actions --------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const { return m_actionManager; }

    // ---- scheduling -----------------------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const { return m_scheduler; }

    // Pauses / resumes the node's actions, scheduled callbacks and event listeners.
    virtual void pause();
    virtual void resume();

    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

  protected:
    // Called when the displayed opacity or colour changed (vertex colours are refreshed here).
    virtual void updateColor() {}
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    void markTransformDirty();
    static void prefetchForVisit(const Node* node);
    // True for a node whose visit, when it has no children, may skip the matrix stack and go
    // straight to Sprite's own draw: a Sprite of no subclass (only Sprite answers it).
    virtual bool isPlainSprite() const { return false; }

    // Read by every visit: right after the class pointer, so that they share its cache line and
    // lie together in a few more. A drawing subclass's fields come after the rest (below), in the
    // lines prefetchForVisit asks for too.
    Node* m_parent = nullptr;
    RefVector<Node> m_children;
    int m_localZOrder = 0;
    float m_globalZOrder = 0;
    Vec2 m_position;
    Vec2 m_anchorPointInPoints;
    unsigned short m_cameraMask = 1;
    bool m_visible = true;
    bool m_reorderChildDirty = false;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_contentSizeDirty = true;
    mutable bool m_transformDirty = true;
    bool m_transformUpdated = true;
    // Whether m_transform / m_modelViewTransform are 2D-affine, kept with them so that visiting
    // children need not look at the matrices again.
    mutable bool m_transformIs2D = true;
    bool m_modelViewIs2D = true;
    // A move alone changes only the translation of a transform from the 2D path: its parts that do
    // not depend on the position are kept here (kMovable set while they are valid). While
    // kModelViewFollows is set, the model-view is the parent's times the transform as it was
    // before the pending move (see processParentFlags).
    enum : uint8_t { kMovable = 1, kMovedOnly = 2, kSkewed = 4, kAnchored = 8, kModelViewFollows = 16 };
    mutable uint8_t m_moveCache = 0;
    // isPlainSprite(), asked once by the first parent that visits the node (a class's answer).
    enum class VisitKind : uint8_t { Unknown, General, PlainSprite };
    VisitKind m_visitKind = VisitKind::Unknown;
    mutable float m_anchorShiftX = 0, m_anchorShiftY = 0;
    // How often the model-view changed, and the parent's count when this node's was last made from
    // the parent's (wrapping; a parent changing 2^32 times unseen is not a concern).
    uint32_t m_modelViewChanges = 0;
    uint32_t m_parentModelViewChanges = 0;
    Mat4 m_modelViewTransform;
    // Last of them: a moved childless sprite leaves its move pending here while it is visited.
    mutable Mat4 m_transform;

    // Not read by visiting.
    uint64_t m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    void* m_userData = nullptr;
    RefCounted* m_userObject = nullptr;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    EventDispatcher* m_eventDispatcher = nullptr;

    float m_positionZ = 0;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1, m_scaleZ = 1;
    float m_rotationSkewX = 0, m_rotationSkewY = 0;
    float m_rotationX3D = 0, m_rotationY3D = 0;
    float m_skewX = 0, m_skewY = 0;

    uint8_t m_realOpacity = 255, m_displayedOpacity = 255;
    Rgb8 m_realColor = Rgb8::WHITE, m_displayedColor = Rgb8::WHITE;
    bool m_cascadeOpacityEnabled = false, m_cascadeColorEnabled = false;
    bool m_running = false;
    bool m_transitionFinished = false;

  private:
    void moveTranslation(float& x, float& y) const;
    void applyMove() const;
    void followMove(const Mat4& parentTransform, float x, float y);
    void fullModelView(const Mat4& parentTransform, const Mat4& local, bool viaParent);
    const Mat4& ownTransform() const;
    void visitChild(Node* child, Renderer* renderer, uint32_t flags);
    void visitPlainSpriteLeaf(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    template <bool kOwnTransform> uint32_t updateModelView(const Mat4& parentTransform, uint32_t parentFlags);
};

} // namespace eng
