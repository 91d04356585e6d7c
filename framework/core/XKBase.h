// XKBase: the mixin every framework node carries beside its engine node class.
//
// A framework node class derives from an engine node class first and from XKBase second
// (`class XKLayer : public eng::Layer, public XKBase`). The mixin holds what the engine node lacks:
// touch capabilities and callbacks, the pressed / selected look, enabled and grey state over a
// subtree, saved properties, user data, copying and following.
//
// Contents of this header:
//   1. callback types and the class-wide touch id
//   2. touch capabilities and settings          (XKBaseTouch.cpp)
//   3. look, enabled and grey state             (XKBase.cpp)
//   4. saved properties and user data           (XKBase.cpp)
//   5. ready-made actions                       (XKBaseActions.cpp)
//   6. copying, following, conversions          (XKBaseCopy.cpp)
//   7. operations every node class implements
//
// Life cycle: the node class calls doOnEnter() each time its node enters the running scene and
// doOnExit() each time it leaves, both before the engine's own handling. doOnEnter registers the
// touch listeners (auto register on and a capability set); doOnExit resets the touch in progress
// and removes them (auto register on only).
//
// Destruction ends following, cancels pending end-of-touch timers and removes any listener that is
// still registered, so a destroyed node is never called back.
//
// Most nodes of a layout never take a touch, set a file name or follow anything: callbacks,
// listeners, the touch in progress, file names and following live in side parts made on first
// use, and a node without them answers their defaults.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/base/SharedName.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Event;
class EventDispatcher;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Scheduler;
class Touch;
} // namespace eng

class XKTouchEvent;

class XKBase {
  public:
    // ---- 1. callback types -------------------------------------------------------------------
    using TouchCallback = std::function<void(eng::Node*, XKTouchEvent*)>;
    using TouchBoolCallback = std::function<bool(eng::Node*, XKTouchEvent*)>;
    using SelectedCallback = std::function<void(eng::Node*, bool)>;

    // Id of the touch that holds a framework node; -1 when none does.
    static int globalMovingTouchId;

    // Node kinds answered by nodeXKInstanceType.
    enum InstanceType { kTypeOther = 0, kTypeSprite = 1, kTypeLayer = 2, kTypeSkeleton = 3, kTypeSprite3D = 4 };

    XKBase();
    XKBase(const XKBase&) = delete;
    XKBase& operator=(const XKBase&) = delete;
    virtual ~XKBase();

    // The engine node this mixin belongs to, and the mixin of a node (null for null or a plain node).
    eng::Node* nodeInstance() const { return m_node ? m_node : findNodeInstance(); }
    static XKBase* convertToXKBase(eng::Node* node);
    // 1 sprite, 2 layer, 3 skeleton, 4 3D sprite, 0 anything else or null.
    static int nodeXKInstanceType(eng::Node* node);
    int getXKInstanceType() const;

    // ---- touch events (default bodies run the callbacks) ---------------------------------------
    virtual bool doEventTouchAble(eng::Node* node, XKTouchEvent* event);
    virtual void doEventClick(eng::Node* node, XKTouchEvent* event);
    virtual void doEventDblClick(eng::Node* node, XKTouchEvent* event);
    virtual bool doEventWillMoveTo(eng::Node* node, XKTouchEvent* event);
    virtual void doEventMoving(eng::Node* node, XKTouchEvent* event);
    virtual void doEventMoveEnded(eng::Node* node, XKTouchEvent* event);
    virtual void doEventSelected(eng::Node* node, bool selected);
    virtual void doEventTouchEnded(eng::Node* node, XKTouchEvent* event);
    virtual void doEventTouchCancelled(eng::Node* node, XKTouchEvent* event);

    virtual void doOnEnter();
    virtual void doOnExit();

    // ---- 2. touch capabilities and settings ------------------------------------------------------
    bool isClickAble() const { return m_clickAble; }
    void setClickAble(bool able);
    bool isMoveAble() const { return m_moveAble; }
    void setMoveAble(bool able);
    bool isZoomAble() const { return m_zoomAble; }
    void setZoomAble(bool enable, bool pivot = false);
    bool isRotateAble() const { return m_rotateAble; }
    void setRotateAble(bool enable, bool pivot = false);
    bool isTouchSwallowsTouches() const { return m_swallowTouches; }
    void setTouchSwallowsTouches(bool swallow);
    int getTouchPriority() const { return m_touchPriority; }
    void setTouchPriority(int priority);
    void setRelativeMove(bool relative) { m_relativeMove = relative; }
    bool isRelativeMove() const { return m_relativeMove; }
    void setInvisibleTouchAble(bool able) { m_invisibleTouchAble = able; }
    bool isInvisibleTouchAble() const { return m_invisibleTouchAble; }
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace = true);
    const eng::Rect& getCustomizeTouchRect() const { return m_customTouchRect; }
    void cancelCustomizeTouchRect() { m_hasCustomTouchRect = false; }
    bool hasCustomizeTouchRect() const { return m_hasCustomTouchRect; }
    bool isCustomizeTouchRectInNodeSpace() const { return m_customTouchRectInNode; }
    void setCustomizeHollowTouchRect(const eng::Rect& rect);
    const eng::Rect& getCustomizeHollowTouchRect() const { return touchOrDefaults().hollowTouchRect; }
    void cancelCustomizeHollowTouchRect() { m_hasHollowTouchRect = false; }
    void setAutoRegisterTouchEventListener(bool autoRegister, bool recursive = false);
    bool isAutoRegisterTouchEventListener() const { return m_autoRegister; }

    virtual int64_t getDoubleClickSpeed() const { return touchOrDefaults().doubleClickSpeed; }
    virtual void setDoubleClickSpeed(int64_t ms) { ensureTouch().doubleClickSpeed = ms; }
    virtual bool getClickEffect() const { return m_clickEffect; }
    virtual void setClickEffect(bool on) { m_clickEffect = on; }
    virtual bool getHorizontalMove() const { return m_horizontalMove; }
    virtual void setHorizontalMove(bool on) { m_horizontalMove = on; }
    virtual bool getVerticalMove() const { return m_verticalMove; }
    virtual void setVerticalMove(bool on) { m_verticalMove = on; }
    virtual bool getMoveEffect() const { return m_moveEffect; }
    virtual void setMoveEffect(bool on) { m_moveEffect = on; }
    virtual eng::Rect getMoveAbleRect() const { return touchOrDefaults().moveAbleRect; }
    virtual void setMoveAbleRect(const eng::Rect& rect) { ensureTouch().moveAbleRect = rect; }
    virtual float getZoomMinScale() const { return touchOrDefaults().zoomMinScale; }
    virtual void setZoomMinScale(float s) { ensureTouch().zoomMinScale = s; }
    virtual float getZoomMaxScale() const { return touchOrDefaults().zoomMaxScale; }
    virtual void setZoomMaxScale(float s) { ensureTouch().zoomMaxScale = s; }
    virtual bool getEffectOpacityEnabled() const { return m_effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { m_effectOpacityEnabled = on; }
    virtual uint8_t getEffectOpacity() const { return m_effectOpacity; }
    virtual void setEffectOpacity(uint8_t opacity) { m_effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return m_effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { m_effectColorEnabled = on; }
    virtual eng::Rgb8 getEffectColor() const { return m_effectColor; }
    virtual void setEffectColor(const eng::Rgb8& color) { m_effectColor = color; }
    virtual bool getTouchOneNodeOnce() const { return m_touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { m_touchOneNodeOnce = on; }

    // Callbacks. An empty function object unsets one. Click and move setters recompute the capability.
    void setOnTouchAble(const TouchBoolCallback& cb);
    void setOnClick(const TouchCallback& cb);
    bool hasOnClick() const { return m_touch && m_touch->onClick; }
    void setOnDoubleClick(const TouchCallback& cb);
    void setOnWillMoveTo(const TouchBoolCallback& cb);
    void setOnMoving(const TouchCallback& cb);
    void setOnMoveEnded(const TouchCallback& cb);
    void setOnSelected(const SelectedCallback& cb);
    void setOnTouchEnded(const TouchCallback& cb);
    void setOnTouchCancelled(const TouchCallback& cb);

    // The touch in progress still counts as a click (after the touch: how it ended).
    bool isClick() const { return m_isClick; }
    void setIsClick(bool click) { m_isClick = click; }
    bool isTouchInProgress() const { return m_touchInProgress; }

    // Touch plumbing.
    virtual void autoAddTouchEventListener();
    virtual void addTouchEventListener(bool oneByOne, bool allAtOnce);
    virtual void removeTouchEventListener();
    bool hasOneByOneListener() const { return m_touch && m_touch->oneByOneListener != nullptr; }
    bool hasAllAtOnceListener() const { return m_touch && m_touch->allAtOnceListener != nullptr; }
    virtual bool containsTouchLocation(eng::Touch* touch);
    virtual bool touchBegan(eng::Touch* touch, eng::Event* event);
    virtual void touchMoved(eng::Touch* touch, eng::Event* event);
    virtual void touchEnded(eng::Touch* touch, eng::Event* event);
    virtual void touchCancelled(eng::Touch* touch, eng::Event* event);
    virtual void touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);

    // Ends the touch one frame later with the usual end callbacks; later engine events of it do nothing.
    void endThisTouch(eng::Touch* touch);
    // Drops the touch now without callbacks.
    void cancelThisTouch(eng::Touch* touch);
    void resetVariable();

    // The record for the touch in progress (see XKTouchEvent.h).
    XKTouchEvent newTouchEvent(eng::Touch* touch);

    // ---- 3. look, enabled and grey state ----------------------------------------------------------
    virtual void setEnabled(bool enabled, bool recursive = false);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setGrayEnabled(bool gray, bool recursive = false);
    virtual bool isGrayEnabled() const { return m_gray; }
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected);
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // The suffix is held by reference (pass a literal); extra is copied when not null.
    void setSelectedSpriteSuffix(const char* suffix, const char* extra = nullptr, bool async = false);
    void setSelectedFileName(const char* file);
    void setNormalFileName(const char* file);
    void setDisabledSpriteSuffix(const char* suffix, const char* extra = nullptr);
    void setDisabledFileName(const char* file);
    const char* getSelectedSpriteSuffix() const { return m_selectedSuffix; }
    const std::string& getSelectedExtra() const { return extraOrDefaults().selectedExtra; }
    bool getSelectedAsync() const { return m_selectedAsync; }
    const std::string& getNormalFileName() const { return extraOrDefaults().normalFileName; }
    const char* getDisabledSpriteSuffix() const { return m_disabledSuffix; }
    const std::string& getDisabledExtra() const { return extraOrDefaults().disabledExtra; }
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const eng::Rgb8& color);

    // ---- 4. saved properties and user data ----------------------------------------------------------
    const eng::Vec2& getSavedPosition() const { return m_savedPosition; }
    void setSavedPosition(const eng::Vec2& p) { m_savedPosition = p; }
    void saveCurrentPosition();
    void restoreSavedPosition(float duration = 0);
    // Disabled (or enabled) while moving back, switched again on arrival, then the callback.
    void restoreSavedPosition(float duration, bool enabledWhileMoving, bool enabledAfter, bool recursive, float delay,
                              const std::function<void()>& callback);

    float getSavedScale() const { return m_savedScaleX; }
    float getSavedScaleX() const { return m_savedScaleX; }
    float getSavedScaleY() const { return m_savedScaleY; }
    void setSavedScaleX(float s) { m_savedScaleX = s; }
    void setSavedScaleY(float s) { m_savedScaleY = s; }
    void saveCurrentScale();
    void restoreSavedScale(float duration = 0);

    int getSavedZOrder() const { return m_savedZOrder; }
    void setSavedZOrder(int z) { m_savedZOrder = z; }
    void saveCurrentZOrder();
    void restoreSavedZOrder();

    int getSavedGlobalZOrder() const { return m_savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { m_savedGlobalZOrder = z; }
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();

    float getSavedRotation() const { return m_savedRotation; }
    void setSavedRotation(float r) { m_savedRotation = r; }
    void saveCurrentRotation();
    void restoreSavedRotation(float duration = 0);

    bool getSavedVisible() const { return m_savedVisible; }
    void setSavedVisible(bool v) { m_savedVisible = v; }
    void saveCurrentVisible();
    void restoreSavedVisible();

    bool getSavedEnabled() const { return m_savedEnabled; }
    void setSavedEnabled(bool enabled, bool children = false);
    void saveCurrentEnabled(bool recursive = false);
    void restoreSavedEnabled(bool recursive = false);

    uint8_t getSavedOpacity() const { return m_savedOpacity; }
    void setSavedOpacity(uint8_t o) { m_savedOpacity = o; }
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration = 0);

    void saveCurrentProperties();

    float getUserTag() const { return m_userTag; }
    void setUserTag(float tag) { m_userTag = tag; }
    const std::string& getUserString() const { return extraOrDefaults().userString; }
    void setUserString(const std::string& s) { setExtraString(&Extra::userString, s); }
    eng::RefCounted* getUserRef() const { return m_userRef; }
    void setUserRef(eng::RefCounted* ref);

    virtual int getAnimationActionTag() const { return m_animationActionTag; }
    virtual void setAnimationActionTag(int tag) { m_animationActionTag = tag; }

    // ---- 5. ready-made actions (times in seconds) ----------------------------------------------------
    virtual void runActionFadeIn(float duration, float delay = 0, bool show = true, int depth = 0,
                                 bool stopAll = false);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay = 0, bool show = true, int depth = 0,
                                               bool stopAll = false);
    virtual void runActionFadeInSavedOpacity(float duration, float delay = 0, bool show = true, int depth = 0,
                                             bool stopAll = false);
    virtual void runActionFadeOut(float duration, float delay = 0, bool hide = true, int depth = 0,
                                  bool stopAll = false);
    // opacity: 0..255; -1 the present opacity, -2 the saved one (both from 0); other negatives their low byte.
    virtual void runActionFadeTo(float duration, int opacity, float delay = 0, bool show = true, int depth = 0,
                                 bool stopAll = false);
    virtual void runActionMoveIn(float duration, const eng::Vec2& offset, float delay = 0);
    virtual void runActionMoveOut(float duration, const eng::Vec2& offset, float delay = 0);
    virtual void runActionMoveTo(float duration, const eng::Vec2& position, float delay = 0);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& callback);
    virtual void runActionRepeat(float delay, unsigned times, const std::function<void()>& callback);
    virtual void runActionRepeatForever(float delay, const std::function<void()>& callback);

    // ---- 6. copying, following, conversions --------------------------------------------------------
    static void copyProperties(XKBase* source, XKBase* copy, bool withTouch);
    static void cloneSubNodes(eng::Node* sourceNode, eng::Node* copyNode, bool withTouch, bool withPlainChildren);
    // z = -99999 takes this node's own local z-order.
    XKBase* cloneToNode(eng::Node* node, int z, bool withTouch, bool withPlainChildren);
    void followNode(eng::Node* node, const eng::Vec2& offset = eng::Vec2(), bool followScale = false,
                    bool followRotation = false);
    eng::Node* getFollowingNode() const { return extraOrDefaults().followed; }

    eng::Vec2 getPositionWorld() const;
    void setPositionWorld(const eng::Vec2& position);
    eng::Vec2 getPositionInNode(eng::Node* node) const;
    eng::Vec2 getPositionFromNode(eng::Node* node) const;
    void setPositionFromNode(eng::Node* node);
    eng::Vec2 getScaleInNode(eng::Node* node) const;
    eng::Vec2 getScaleFromNode(eng::Node* node) const;
    float getRotationInNode(eng::Node* node) const;
    float getRotationFromNode(eng::Node* node) const;
    eng::Vec2 getRotationInNodeXY(eng::Node* node) const;
    eng::Vec2 getRotationFromNodeXY(eng::Node* node) const;

    // ---- 7. operations every node class implements ----------------------------------------------------
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual eng::Size getContentScaleSize() = 0;
    virtual eng::Rect getContentRectInWorld() = 0;
    virtual eng::Rect getContentRectInNode() = 0;
    virtual XKBase* clone(bool withTouch, bool withPlainChildren) = 0;
    // suffix "|": extra is a whole image file name.
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

  protected:
    // The node class answers its kind (XKSprite 1, XKLayer 2, XKSkeletonAnimation 3, XKSprite3D 4);
    // subclasses inherit their base's answer.
    virtual int xkInstanceKind() const { return kTypeOther; }

  private:
    friend class XKTouchEvent;

    // What only nodes that take touches use: callbacks, listeners, the data of the touch in
    // progress and the rarely set touch limits. Made by the first setter or touch that needs it.
    struct TouchState {
        eng::Rect moveAbleRect;
        float zoomMinScale = 0.5f;
        float zoomMaxScale = 2.0f;
        int64_t doubleClickSpeed = 250;
        eng::Rect hollowTouchRect;

        eng::RefPtr<eng::EventListenerTouchOneByOne> oneByOneListener;
        eng::RefPtr<eng::EventListenerTouchAllAtOnce> allAtOnceListener;
        eng::RefPtr<eng::EventListenerCustom> customListener;
        eng::RefPtr<eng::EventDispatcher> dispatcher; // the one the listeners are registered with

        TouchBoolCallback onTouchAble;
        TouchCallback onClick;
        TouchCallback onDoubleClick;
        TouchCallback onMoveEnded;
        TouchCallback onMoving;
        TouchBoolCallback onWillMoveTo;
        SelectedCallback onSelected;
        TouchCallback onTouchEnded;
        TouchCallback onTouchCancelled;

        int currentTouchId = -1;
        int firstTouchId = -1;
        int secondTouchId = -1;
        bool movingRight = false;
        bool movingUp = false;
        bool firstMove = true;
        eng::Vec2 startNodePosition;
        eng::Vec2 startParentLocation;
        eng::Vec2 startWorldLocation;
        eng::Vec2 lastParentLocation;
        eng::Vec2 lastWorldLocation;
        eng::Vec2 turnPoint;
        float maxOffsetX = 0;
        float maxOffsetY = 0;
        int64_t beganTime = 0;
        int64_t lastClickTime = 0;
        double prevFingerDistance = 0;
        double prevFingerAngle = 0;
    };

    // File names, the user string and following, which few nodes set. Made on first use.
    struct Extra {
        // File names (and suffix extras), shared by every node that names the same one.
        eng::SharedName selectedExtra;
        eng::SharedName normalFileName;
        eng::SharedName disabledExtra;
        std::string userString;

        // A followed framework node tells its followers when it goes away (followers); a followed
        // plain node cannot, so it is held by one reference while followed.
        eng::Node* followed = nullptr;
        XKBase* followedBase = nullptr;
        bool followedRetained = false;
        bool followScheduled = false;
        bool followScale = false;
        bool followRotation = false;
        eng::Vec2 followOffset;
        std::vector<XKBase*> followers;

        // Every button of a layout has one: its blocks are kept and handed out again as the
        // engine objects' are.
        static void* operator new(std::size_t bytes) { return eng::RefCounted::operator new(bytes); }
        static void operator delete(void* memory, std::size_t bytes) noexcept {
            eng::RefCounted::operator delete(memory, bytes);
        }
    };

    eng::Node* findNodeInstance() const;

    TouchState& ensureTouch();
    Extra& ensureExtra();
    // What an absent side part answers: its defaults.
    static const TouchState& touchDefaults();
    static const Extra& extraDefaults();
    const TouchState& touchOrDefaults() const { return m_touch ? *m_touch : touchDefaults(); }
    const Extra& extraOrDefaults() const { return m_extra ? *m_extra : extraDefaults(); }
    // An empty value into an absent side part changes nothing it would answer.
    template <class Field> void setExtraString(Field Extra::*field, std::string_view value) {
        if (value.empty() && !m_extra) return;
        ensureExtra().*field = value;
    }
    template <class Callback> void setTouchCallback(Callback TouchState::*field, const Callback& cb);
    bool hasClickCallback() const;
    bool hasMoveCallback() const;

    bool hasPressedLook() const;
    void followStep();
    void stopFollowing();
    void onAdStarted();

    // Touch capabilities and settings.
    bool m_clickAble = false;
    bool m_moveAble = false;
    bool m_zoomAble = false;
    bool m_rotateAble = false;
    bool m_pivotAtFingers = false;
    bool m_swallowTouches = true;
    bool m_relativeMove = true;
    bool m_horizontalMove = true;
    bool m_verticalMove = true;
    bool m_touchOneNodeOnce = true;
    bool m_invisibleTouchAble = false;
    bool m_hasCustomTouchRect = false;
    bool m_customTouchRectInNode = true;
    bool m_hasHollowTouchRect = false;
    bool m_autoRegister = true;
    int m_touchPriority = 0;
    // Set by the layout reader on every node with a callback name.
    eng::Rect m_customTouchRect;

    // The touch in progress: what the early outs of every touch path read.
    bool m_isClick = false;
    bool m_touchInProgress = false;
    bool m_ignoreTouch = false;
    bool m_gesture = false;
    bool m_secondFinger = false;

    // Look and state.
    bool m_enabled = true;
    bool m_gray = false;
    bool m_selected = false;
    bool m_clickEffect = true;
    bool m_moveEffect = true;
    bool m_effectOpacityEnabled = true;
    bool m_effectColorEnabled = true;
    bool m_selectedAsync = false;
    uint8_t m_effectOpacity = 200;
    eng::Rgb8 m_effectColor = eng::Rgb8(166, 166, 166);
    const char* m_selectedSuffix = nullptr;
    const char* m_disabledSuffix = nullptr;

    // Saved properties.
    bool m_savedVisible = true;
    bool m_savedEnabled = true;
    uint8_t m_savedOpacity = 255;
    eng::Vec2 m_savedPosition;
    float m_savedScaleX = 1;
    float m_savedScaleY = 1;
    int m_savedZOrder = 0;
    int m_savedGlobalZOrder = 0;
    float m_savedRotation = 0;

    // User data.
    float m_userTag = -1;
    int m_animationActionTag = 0;
    eng::RefCounted* m_userRef = nullptr; // one reference held

    // The node part, once the object was whole enough to answer the cast; it never moves.
    mutable eng::Node* m_node = nullptr;
    eng::RefPtr<eng::Scheduler> m_scheduler; // the one our timers and the follow step are filed with
    std::unique_ptr<TouchState> m_touch;
    std::unique_ptr<Extra> m_extra;
};
