// HNpcModle: one guest at the dining table. The body (this skeleton) sits behind the table; a hand
// clone on the same skeleton data, drawn in front of the table by the scene, shows the hands and
// whatever they hold. Every animation plays on both: the body plays the name, the clone the name
// with "Hand" appended, on the same track with the same loop setting.
//
// The guest does not own its hand clone: the scene adds it to its front layer and removes it when
// the guests leave. The thought bubble, once loaded, is a child of the hand clone.
//
// Guest types are 1..8 (the guest model plus one); the skeleton name and the voice group come from
// the type. Engine thread only.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "framework/core/XKSkeletonAnimation.h"

class ThoughtBubble;

struct HNpcConfig {
    int type = -1;     // guest type 1..8
    bool wish = false; // a wish has been set
    int food = 0;      // the wished food 1..8 (serving) or the cake (cutting)
};

class HNpcModle : public XKSkeletonAnimation {
  public:
    static constexpr int kTypeCount = 8;
    static constexpr float kBubbleIconScale = 0.6f;
    static constexpr int kBubbleZOrder = 2000;
    static constexpr float kEatHappyMix = 0.2f;
    static constexpr const char* kSkeletonFolder = "game/skeleton/p005/";

    // The skeleton name ("boy" .. "pemmy") and voice group ("Boy" .. "Pemmy") of a type; "" outside 1..8.
    static const char* skeletonName(int type);
    static const char* voiceGroup(int type);

    // The guest of a type with its hand clone; null (with a log line) when the type is outside
    // 1..8 or its skeleton cannot be made.
    static HNpcModle* createWithID(int type);
    // A guest body on "<basePath>.json" / "<basePath>.atlas"; null when either is missing.
    static HNpcModle* createWithFile(const char* basePath);

    bool init(int type);
    void setCloneNpc(XKSkeletonAnimation* body);
    XKSkeletonAnimation* getCloneSkeletonAnm() const { return m_cloneHand.get(); }

    void setHNpcConfig(const HNpcConfig& config) { m_config = config; }
    HNpcConfig& getHNpcConfig() { return m_config; }

    // The bubble placed by the bubble layout's node for this guest and side; false (with a log line,
    // no bubble) when the bubble, its placement node or the hand clone is missing.
    bool loadThoughtBubble(bool right);
    ThoughtBubble* getThoughtBubble() const { return m_thoughtBubble.get(); }
    void setThoughBublleContent(const char* image, int food);
    void setThoughContentScale(float scale);
    void ThoughtShow();
    void ThoughtHide();

    void playAnimationIdleOne(bool hand, int track);
    void playAnimationIdle(bool hand);
    void playAnimationJieBeizi();
    void playAnimationJieBeiziIdle();
    void playAnimationCheer();
    void playAnimationCheer2();
    void playAnimationEat(float delay, int track);
    void playAnimationHappy(int track, int groupVoice);
    void playAnimationUnHappy();
    void playAnimationAniFull();
    void onNpcSkeletonComplete(int, int) {}

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    HNpcModle() = default;
    bool initWithBase(const char* basePath);
    // The body plays `name`, the hand clone (shown) `name` + "Hand".
    void playBoth(const std::string& name, bool loop, int track);

    eng::RefPtr<XKSkeletonAnimation> m_cloneHand;
    HNpcConfig m_config;
    eng::RefPtr<ThoughtBubble> m_thoughtBubble;
};
