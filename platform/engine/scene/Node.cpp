// The scene-graph node.
//
// Contents: 1. life of a node  2. children  3. geometry and transform  4. opacity and colour
//           5. camera mask  6. conversions  7. running state and life cycle  8. visit
//           9. actions  10. scheduling, pause and clean-up
//
// ---- The life cycle, written down once ------------------------------------------------------
//  create()        constructor (takes scheduler, action manager and event dispatcher from the
//                  director and holds a reference to each), then init().
//  addChild        the child gets the parent, an arrival number and the parent's cascaded
//                  opacity/colour; when the parent is running: child->onEnter(), and when the
//                  parent's entry transition has finished also child->onEnterTransitionDidFinish().
//  onEnter()       this node first (running = true, its actions, schedules and listeners resumed),
//                  then each child's onEnter() in child order.
//  onEnterTransitionDidFinish()  this node, then the children.
//  onExitTransitionDidStart()    this node, then the children.
//  onExit()        this node first (running = false, its actions, schedules and listeners paused),
//                  then each child's onExit().
//  removeChild(c, cleanup)  when running: c->onExitTransitionDidStart(), c->onExit(); then, with
//                  clean-up, c->cleanup(); then c loses its parent and the parent's reference.
//  cleanup()       stops the node's actions, unschedules its callbacks and update, removes its
//                  event listeners, then recurses into the children.
//  destructor      children lose their parent; any actions, schedules or listeners still
//                  registered for the node are dropped, so nothing can call a dead node.
//
// A child added or removed inside another node's hook is safe: the walks go by index and hold a
// reference to the child they call.
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Check.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace eng {

namespace {
uint64_t g_nextArrival = 1;

// A node's own colour as a parent showing `parent` passes it down.
Rgb8 cascaded(const Rgb8& own, const Rgb8& parent) {
    return Rgb8(static_cast<uint8_t>(own.r * parent.r / 255), static_cast<uint8_t>(own.g * parent.g / 255),
                static_cast<uint8_t>(own.b * parent.b / 255));
}
unsigned short g_visitingCameraFlag = 1;

// Holds a reference for the duration of a call that may remove the node from its parent.
struct KeepAlive {
    explicit KeepAlive(Node* n) : node(n) { node->retain(); }
    ~KeepAlive() { node->release(); }
    Node* node;
};
} // namespace

// ---- 1. life of a node -----------------------------------------------------------------------------
Node* Node::create() {
    return createAutoreleased<Node>([](Node* n) { return n->init(); });
}

Node::Node() {
    Director* dir = Director::getInstance();
    m_scheduler = dir->getScheduler();
    m_actionManager = dir->getActionManager();
    m_eventDispatcher = dir->getEventDispatcher();
    if (m_scheduler) m_scheduler->retain();
    if (m_actionManager) m_actionManager->retain();
    if (m_eventDispatcher) m_eventDispatcher->retain();
}

Node::~Node() {
    for (Node* child : m_children)
        child->m_parent = nullptr;
    if (m_actionManager) {
        m_actionManager->removeAllActionsFromTarget(this);
        m_actionManager->release();
    }
    if (m_scheduler) {
        m_scheduler->unscheduleAllForTarget(this);
        m_scheduler->release();
    }
    if (m_eventDispatcher) {
        m_eventDispatcher->removeEventListenersForTarget(this);
        m_eventDispatcher->release();
    }
    if (m_userObject) m_userObject->release();
}

bool Node::init() { return true; }

void Node::setUserObject(RefCounted* obj) {
    if (obj == m_userObject) return;
    if (obj) obj->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = obj;
}

// ---- 2. children ---------------------------------------------------------------------------------------
void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->m_tag : INVALID_TAG); }

// A child must be free and must not be this node or one of its ancestors (that would make a cycle).
static bool canAdopt(const Node* parent, const Node* child) {
    if (!child) {
        logPrint(LogPriority::Warn, "engine", "Node::addChild: null child");
        return false;
    }
    if (child->getParent()) {
        logPrint(LogPriority::Warn, "engine", "Node::addChild: the child already has a parent");
        return false;
    }
    for (const Node* p = parent; p; p = p->getParent())
        if (p == child) {
            logPrint(LogPriority::Warn, "engine", "Node::addChild: a node cannot be its own descendant");
            return false;
        }
    return true;
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!canAdopt(this, child)) return;
    child->m_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!canAdopt(this, child)) return;
    child->m_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    ENG_CHECK_ENGINE_THREAD("node");
    m_reorderChildDirty = true;
    m_children.pushBack(child);
    child->m_localZOrder = z;
    child->m_orderOfArrival = g_nextArrival++;
    child->setParent(this);
    child->m_transformUpdated = true; // its model-view now depends on a new parent
    child->m_moveCache &= static_cast<uint8_t>(~kModelViewFollows);

    // A child that already shows what this node passes down keeps it, and so does all below it (a
    // cascading node's children always show what it passes down): layouts built white and opaque
    // then add their nodes without walking each subtree again at every level.
    if (m_cascadeOpacityEnabled && child->m_displayedOpacity != child->m_realOpacity * m_displayedOpacity / 255)
        child->updateDisplayedOpacity(m_displayedOpacity);
    if (m_cascadeColorEnabled && !(child->m_displayedColor == cascaded(child->m_realColor, m_displayedColor)))
        child->updateDisplayedColor(m_displayedColor);

    if (m_running) {
        KeepAlive keep(child);
        child->onEnter();
        if (m_transitionFinished && child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    ENG_CHECK_ENGINE_THREAD("node");
    if (!child) return;
    long index = m_children.indexOf(child);
    if (index < 0) return;
    detachChild(child, static_cast<size_t>(index), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    (void)index; // the hooks below may move it; the child is looked up again
    KeepAlive keep(child);
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    if (child->m_parent == this) child->setParent(nullptr);
    m_children.eraseObject(child);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Detach from the back so hooks that look at siblings still see a consistent list.
    while (!m_children.empty()) {
        Node* child = m_children.back();
        detachChild(child, m_children.size() - 1, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    m_reorderChildDirty = true;
    child->m_orderOfArrival = g_nextArrival++;
    child->m_localZOrder = localZOrder;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZOrder) return;
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_localZOrder = z;
}

void Node::sortAllChildren() {
    if (!m_reorderChildDirty) return;
    m_reorderChildDirty = false;
    auto before = [](const Node* a, const Node* b) {
        return a->m_localZOrder < b->m_localZOrder ||
               (a->m_localZOrder == b->m_localZOrder && a->m_orderOfArrival < b->m_orderOfArrival);
    };
    const auto& items = m_children.data();
    if (std::is_sorted(items.begin(), items.end(), before)) return;
    std::vector<Node*> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end(), before); // arrival numbers are unique: the order is total
    RefVector<Node> reordered;
    for (Node* n : sorted)
        reordered.pushBack(n);
    m_children = reordered;
}

// ---- 3. geometry and transform ---------------------------------------------------------------------
void Node::markTransformDirty() {
    m_transformDirty = true;
    m_transformUpdated = true;
    m_moveCache = 0;
}

void Node::setPosition(const Vec2& p) {
    if (p == m_position) return;
    m_position = p;
    if (!m_transformDirty && (m_moveCache & kMovable)) m_moveCache |= kMovedOnly;
    m_transformDirty = true;
    m_transformUpdated = true;
}

void Node::setPositionZ(float z) {
    if (z == m_positionZ) return;
    m_positionZ = z;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == m_anchorPoint) return;
    m_anchorPoint = anchor;
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == m_ignoreAnchorPointForPosition) return;
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == m_contentSize) return;
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(size.width * m_anchorPoint.x, size.height * m_anchorPoint.y);
    m_contentSizeDirty = true;
    markTransformDirty();
}

// The uniform form scales depth too (3D nodes); the two-axis form leaves Z alone.
void Node::setScale(float s) {
    if (s == m_scaleX && s == m_scaleY && s == m_scaleZ) return;
    m_scaleX = m_scaleY = m_scaleZ = s;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    if (sx == m_scaleX && sy == m_scaleY) return;
    m_scaleX = sx;
    m_scaleY = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    if (sx == m_scaleX) return;
    m_scaleX = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    if (sy == m_scaleY) return;
    m_scaleY = sy;
    markTransformDirty();
}

void Node::setScaleZ(float sz) {
    if (sz == m_scaleZ) return;
    m_scaleZ = sz;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == m_rotationSkewX && degrees == m_rotationSkewY) return;
    m_rotationSkewX = m_rotationSkewY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (degrees == m_rotationSkewX) return;
    m_rotationSkewX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (degrees == m_rotationSkewY) return;
    m_rotationSkewY = degrees;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
    m_rotationX3D = degrees.x;
    m_rotationY3D = degrees.y;
    m_rotationSkewX = m_rotationSkewY = degrees.z;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (degrees == m_skewX) return;
    m_skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (degrees == m_skewY) return;
    m_skewY = degrees;
    markTransformDirty();
}

// The translation of a node that only moved, as the 2D path of getNodeToParentTransform makes it,
// from the kept parts.
inline void Node::moveTranslation(float& x, float& y) const {
    x = m_position.x, y = m_position.y;
    if (m_ignoreAnchorPointForPosition) {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }
    if (m_moveCache & kSkewed) x = 0.0f + x, y = 0.0f + y;
    if (m_moveCache & kAnchored) x = m_anchorShiftX + x, y = m_anchorShiftY + y;
}

inline void Node::applyMove() const {
    float x, y;
    moveTranslation(x, y);
    m_transform.m[12] = x;
    m_transform.m[13] = y;
    m_moveCache = kMovable | (m_moveCache & (kSkewed | kAnchored));
    m_transformDirty = false;
}

// node -> parent = T(position [+ anchor when the anchor is ignored for positioning])
//                  * R(rotation skews, clockwise) * S(scale) * K(skews) * T(-anchor)
// Rotation and scale therefore pivot on the anchor point in both cases; ignoring the anchor only
// changes what the position names (the bottom-left corner instead of the anchor).
// Without 3D rotation every factor is 2D-affine, so the skew and anchor products are written out
// as 2D-affine ones: the same bits as the full 4 x 4 products, for a fraction of the work.
const Mat4& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    if (m_moveCache & kMovedOnly) {
        applyMove();
        return m_transform;
    }

    float x = m_position.x, y = m_position.y;
    if (m_ignoreAnchorPointForPosition) {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }
    // Clockwise-positive degrees become counter-clockwise radians by the sign. Most nodes are not
    // turned, or turned by equal skews: those skip the trigonometry, with the values (down to the
    // sign of a zero sine) that it would give.
    float cx = 1, sx = std::signbit(m_rotationSkewX) ? 0.0f : -0.0f;
    if (m_rotationSkewX != 0) {
        const float rx = -degToRad(m_rotationSkewX);
        cx = std::cos(rx);
        sx = std::sin(rx);
    }
    float cy = cx, sy = sx;
    if (!(m_rotationSkewY == m_rotationSkewX && std::signbit(m_rotationSkewY) == std::signbit(m_rotationSkewX))) {
        const float ry = -degToRad(m_rotationSkewY);
        cy = std::cos(ry);
        sy = std::sin(ry);
    }
    // Image of the x axis turns by the Y rotation skew, the y axis by the X one.
    float a = cy * m_scaleX, b = sy * m_scaleX, c = -sx * m_scaleY, d = cx * m_scaleY;
    const bool skewed = m_skewX != 0 || m_skewY != 0;
    const bool anchored = m_anchorPointInPoints.x != 0 || m_anchorPointInPoints.y != 0;

    if (m_rotationX3D == 0 && m_rotationY3D == 0) {
        // The skew and anchor products written out: each is the 2D-affine product with its exact
        // zeros and ones left out, "0.0f +" keeping the sums (and signs of zero) of the full one.
        float z = m_scaleZ, tx = x, ty = y, tz = m_positionZ;
        if (skewed) {
            const float tanY = std::tan(degToRad(m_skewY)), tanX = std::tan(degToRad(m_skewX));
            const float a2 = 0.0f + a + c * tanY, b2 = 0.0f + b + d * tanY;
            const float c2 = 0.0f + a * tanX + c, d2 = 0.0f + b * tanX + d;
            a = a2, b = b2, c = c2, d = d2;
            z = 0.0f + z, tx = 0.0f + tx, ty = 0.0f + ty, tz = 0.0f + tz;
        }
        uint8_t cache = kMovable | (skewed ? kSkewed : 0);
        if (anchored) {
            const float ax = -m_anchorPointInPoints.x, ay = -m_anchorPointInPoints.y;
            m_anchorShiftX = 0.0f + a * ax + c * ay;
            m_anchorShiftY = 0.0f + b * ax + d * ay;
            tx = m_anchorShiftX + tx;
            ty = m_anchorShiftY + ty;
            a = 0.0f + a, b = 0.0f + b, c = 0.0f + c, d = 0.0f + d;
            z = 0.0f + z, tz = 0.0f + tz;
            cache |= kAnchored;
        }
        m_moveCache = cache;
        float* r = m_transform.m;
        r[0] = a, r[1] = b, r[2] = 0, r[3] = 0;
        r[4] = c, r[5] = d, r[6] = 0, r[7] = 0;
        r[8] = 0, r[9] = 0, r[10] = z, r[11] = 0;
        r[12] = tx, r[13] = ty, r[14] = tz, r[15] = 1;
        m_transformDirty = false;
        m_transformIs2D = true;
        return m_transform;
    }

    Mat4 m;
    m.m[0] = a;
    m.m[1] = b;
    m.m[4] = c;
    m.m[5] = d;
    m.m[10] = m_scaleZ;
    Mat4 r3 = Mat4::rotationY(-degToRad(m_rotationY3D)) * Mat4::rotationX(-degToRad(m_rotationX3D));
    m = Mat4::translation(x, y, m_positionZ) * r3 * m;
    if (skewed) {
        Mat4 k;
        k.m[1] = std::tan(degToRad(m_skewY));
        k.m[4] = std::tan(degToRad(m_skewX));
        m = m * k;
    }
    if (anchored) m = m * Mat4::translation(-m_anchorPointInPoints.x, -m_anchorPointInPoints.y, 0);
    m_transform = m;
    m_transformDirty = false;
    m_transformIs2D = m.is2DAffine();
    m_moveCache = 0;
    return m_transform;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentAffineTransform().applyRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---- 4. opacity and colour ---------------------------------------------------------------------------
void Node::setOpacity(uint8_t opacity) {
    m_displayedOpacity = m_realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
    updateColor();
    if (m_cascadeOpacityEnabled)
        for (Node* c : m_children)
            c->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == m_cascadeOpacityEnabled) return;
    m_cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (m_parent && m_parent->isCascadeOpacityEnabled()) parentOpacity = m_parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    m_displayedOpacity = m_realOpacity;
    updateColor();
    for (Node* c : m_children)
        c->updateDisplayedOpacity(255);
}

void Node::setColor(const Rgb8& color) {
    m_displayedColor = m_realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Rgb8& parentColor) {
    m_displayedColor = cascaded(m_realColor, parentColor);
    updateColor();
    if (m_cascadeColorEnabled)
        for (Node* c : m_children)
            c->updateDisplayedColor(m_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == m_cascadeColorEnabled) return;
    m_cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    Rgb8 parentColor = Rgb8::WHITE;
    if (m_parent && m_parent->isCascadeColorEnabled()) parentColor = m_parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    m_displayedColor = m_realColor;
    updateColor();
    for (Node* c : m_children)
        c->updateDisplayedColor(Rgb8::WHITE);
}

// ---- 5. camera mask ------------------------------------------------------------------------------------
void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    m_cameraMask = mask;
    if (applyChildren)
        for (Node* c : m_children)
            c->setCameraMask(mask, true);
}

void Node::setVisitingCameraFlag(unsigned short flag) { g_visitingCameraFlag = flag; }
unsigned short Node::getVisitingCameraFlag() { return g_visitingCameraFlag; }

// ---- 6. conversions -----------------------------------------------------------------------------------
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 p = getWorldToNodeTransform().transformPoint(Vec3(worldPoint.x, worldPoint.y, 0));
    return {p.x, p.y};
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 p = getNodeToWorldTransform().transformPoint(Vec3(nodePoint.x, nodePoint.y, 0));
    return {p.x, p.y};
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - m_anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + m_anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!touch) return Vec2();
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    if (!touch) return Vec2();
    return convertTouchToNodeSpace(touch) - m_anchorPointInPoints;
}

// ---- 7. running state and life cycle (order: see the top of this file) ---------------------------
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::onEnter() {
    ENG_CHECK_ENGINE_THREAD("node");
    m_transitionFinished = false;
    m_running = true;
    resume();
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        KeepAlive keep(c);
        c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    m_transitionFinished = true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        KeepAlive keep(c);
        c->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        KeepAlive keep(c);
        c->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    ENG_CHECK_ENGINE_THREAD("node");
    m_running = false;
    pause();
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        KeepAlive keep(c);
        c->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (m_eventDispatcher) m_eventDispatcher->removeEventListenersForTarget(this);
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* c = m_children.at(i);
        KeepAlive keep(c);
        c->cleanup();
    }
}

// ---- 8. visit --------------------------------------------------------------------------------------------
namespace {
// The translation column stored at once: the model-view is read back as whole columns right after
// (onto the matrix stack), which stalls on separate stores of its entries.
void storeTranslation(Mat4& m, float x, float y) {
#if defined(__GNUC__)
    typedef float Column __attribute__((vector_size(16)));
    const Column c = {x, y, m.m[14], m.m[15]};
    std::memcpy(m.m + 12, &c, sizeof c);
#else
    m.m[12] = x;
    m.m[13] = y;
#endif
}
} // namespace

// A node that only moved since its model-view was made from its parent's (unchanged, 2D) one
// needs only the translation of the product again: the other entries are what they were, and the
// two computed are the ones multiply2DAffine gives, term for term. The parent's model-view counts
// its changes, so one changed while this node was not visited (hidden) is noticed.
// Node's own getNodeToParentTransform, with the common move made here.
inline const Mat4& Node::ownTransform() const {
    if (m_transformDirty && (m_moveCache & kMovedOnly)) {
        applyMove();
        return m_transform;
    }
    return Node::getNodeToParentTransform();
}

// kOwnTransform: the node's class is known not to override getNodeToParentTransform.
template <bool kOwnTransform> uint32_t Node::updateModelView(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    if (m_transformUpdated || m_transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
    if (m_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_DIRTY_MASK) {
        const bool viaParent = m_parent && &parentTransform == &m_parent->m_modelViewTransform;
        constexpr uint8_t kFollowingMove = kMovedOnly | kModelViewFollows;
        const bool follows = (m_moveCache & kFollowingMove) == kFollowingMove && !(parentFlags & FLAGS_DIRTY_MASK) &&
                             viaParent && m_parentModelViewChanges == m_parent->m_modelViewChanges;
        if (kOwnTransform && follows) {
            // The move stays pending in the transform (it is made when asked for): the transform's
            // memory is left alone on the way to drawing.
            float x, y;
            moveTranslation(x, y);
            followMove(parentTransform, x, y);
        } else {
            const Mat4& local = kOwnTransform ? ownTransform() : getNodeToParentTransform();
            if (follows && &local == &m_transform) {
                followMove(parentTransform, local.m[12], local.m[13]);
                m_moveCache |= kModelViewFollows;
            } else {
                fullModelView(parentTransform, local, viaParent);
            }
        }
        ++m_modelViewChanges;
    }
    m_transformUpdated = false;
    m_contentSizeDirty = false;
    return flags;
}

inline void Node::followMove(const Mat4& parentTransform, float x, float y) {
    const float* p = parentTransform.m;
    storeTranslation(m_modelViewTransform, 0.0f + p[0] * x + p[4] * y + p[12], 0.0f + p[1] * x + p[5] * y + p[13]);
}

void Node::fullModelView(const Mat4& parentTransform, const Mat4& local, bool viaParent) {
    const bool local2D = &local == &m_transform ? m_transformIs2D : local.is2DAffine();
    const bool parent2D = viaParent ? m_parent->m_modelViewIs2D : parentTransform.is2DAffine();
    if (local2D && parent2D) {
        Mat4::multiply2DAffine(parentTransform, local, &m_modelViewTransform);
        m_modelViewIs2D = true;
    } else {
        m_modelViewTransform = parentTransform * local;
        m_modelViewIs2D = m_modelViewTransform.is2DAffine();
    }
    if (viaParent && local2D && parent2D && (m_moveCache & kMovable)) {
        m_moveCache |= kModelViewFollows;
        m_parentModelViewChanges = m_parent->m_modelViewChanges;
    } else {
        m_moveCache &= static_cast<uint8_t>(~kModelViewFollows);
    }
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    return updateModelView<false>(parentTransform, parentFlags);
}

namespace {
constexpr size_t kVisitAhead = 8; // children asked for ahead of their visit
} // namespace

// What visiting a node reads: its class (the call) and its visited fields, from its start, and
// the first fields after the node's, where a drawing subclass keeps what its draw reads (a
// sprite's quad). Asking past the end of a plain node is harmless: prefetches do not fault.
void Node::prefetchForVisit(const Node* node) {
    constexpr size_t kLine = 64, kDrawnFields = 3 * kLine;
    const char* from = reinterpret_cast<const char*>(node);
    const char* to = reinterpret_cast<const char*>(&node->m_modelViewTransform + 1);
    for (const char* at = from; at < to; at += kLine)
        prefetchForRead(at);
    prefetchForRead(to - 1);
    for (const char* at = from + sizeof(Node); at < from + sizeof(Node) + kDrawnFields; at += kLine)
        prefetchForRead(at);
}

// Children with z < 0, then the node's own draw, then the rest. An invisible node draws nothing of
// its subtree; a node the visiting camera does not see skips its own draw but not its children
// (they may carry another mask).
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    ENG_CHECK_ENGINE_THREAD("node");
    if (!m_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The director's model-view stack is the renderer's, which lives as long as the process;
    // going to it directly saves the look-ups per node.
    static MatrixStack& stack = Renderer::instance().getMatrixStack();
    stack.push(MatrixStackType::ModelView, m_modelViewTransform);

    const bool drawSelf = isVisitableByVisitingCamera();
    if (!m_children.empty()) {
        sortAllChildren();
        // The size is read again each time: a child's visit may add or remove its siblings.
        size_t i = 0;
        for (; i < m_children.size(); ++i) {
            Node* c = m_children.at(i);
            if (c->m_localZOrder >= 0) break;
            if (i + kVisitAhead < m_children.size()) prefetchForVisit(m_children.at(i + kVisitAhead));
            visitChild(c, renderer, flags);
        }
        if (drawSelf) draw(renderer, m_modelViewTransform, flags);
        for (; i < m_children.size(); ++i) {
            if (i + kVisitAhead < m_children.size()) prefetchForVisit(m_children.at(i + kVisitAhead));
            visitChild(m_children.at(i), renderer, flags);
        }
    } else if (drawSelf) {
        draw(renderer, m_modelViewTransform, flags);
    }

    stack.pop(MatrixStackType::ModelView);
}

// Most children of a busy scene are plain sprites without children of their own: their visit is
// Node::visit with nothing pushed (Sprite's draw reads its transform from the call, not from the
// stack) and the calls of their class made directly.
inline void Node::visitChild(Node* child, Renderer* renderer, uint32_t flags) {
    if (child->m_visitKind == VisitKind::Unknown)
        child->m_visitKind = child->isPlainSprite() ? VisitKind::PlainSprite : VisitKind::General;
    if (child->m_visitKind == VisitKind::PlainSprite && child->m_children.empty())
        child->visitPlainSpriteLeaf(renderer, m_modelViewTransform, flags);
    else
        child->visit(renderer, m_modelViewTransform, flags);
}

void Node::visitPlainSpriteLeaf(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) return;
    const uint32_t flags = updateModelView<true>(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) static_cast<Sprite*>(this)->Sprite::draw(renderer, m_modelViewTransform, flags);
}

// ---- 9. actions ---------------------------------------------------------------------------------------------
Action* Node::runAction(Action* action) {
    if (!action || !m_actionManager) {
        logPrint(LogPriority::Warn, "engine", "Node::runAction: null action");
        return nullptr;
    }
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() {
    if (m_actionManager) m_actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action && m_actionManager) m_actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (m_actionManager) m_actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (m_actionManager) m_actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return m_actionManager ? m_actionManager->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return m_actionManager ? m_actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == m_actionManager) return;
    stopAllActions();
    if (manager) manager->retain();
    if (m_actionManager) m_actionManager->release();
    m_actionManager = manager;
}

// ---- 10. scheduling, pause and clean-up --------------------------------------------------------------
// A node's entries start paused while it is off stage (or paused by pause()), and run once it is.
void Node::scheduleUpdateWithPriority(int priority) {
    if (!m_scheduler) return;
    m_scheduler->scheduleUpdate(this, priority, !m_running || m_scheduler->isTargetPaused(this));
}

void Node::unscheduleUpdate() {
    if (m_scheduler) m_scheduler->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!m_scheduler) return;
    m_scheduler->schedule(callback, this, interval, repeat, delay, !m_running || m_scheduler->isTargetPaused(this),
                          key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (m_scheduler) m_scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return m_scheduler && m_scheduler->isScheduled(key, this); }

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == m_scheduler) return;
    unscheduleAllCallbacks();
    if (scheduler) scheduler->retain();
    if (m_scheduler) m_scheduler->release();
    m_scheduler = scheduler;
}

void Node::pause() {
    if (m_scheduler) m_scheduler->pauseTarget(this);
    if (m_actionManager) m_actionManager->pauseTarget(this);
    if (m_eventDispatcher) m_eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (m_scheduler) m_scheduler->resumeTarget(this);
    if (m_actionManager) m_actionManager->resumeTarget(this);
    if (m_eventDispatcher) m_eventDispatcher->resumeEventListenersForTarget(this);
}

Mat4 Node::getWorldToNodeTransform() const {
    const Mat4 m = getNodeToWorldTransform();
    const float* a = m.m;
    const bool flat =
        a[2] == 0 && a[6] == 0 && a[8] == 0 && a[9] == 0 && a[3] == 0 && a[7] == 0 && a[11] == 0 && a[15] == 1;
    if (flat && a[10] == 0) {
        Mat4 r = Mat4::fromAffine(m.toAffine().invert());
        r.m[14] = -a[14];
        return r;
    }
    return m.inverse();
}

} // namespace eng
