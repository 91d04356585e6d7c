// Pemmy's room and its two sub-games on the virtual clock: the hall's harness (a headless app with
// the Java side, a fresh settings store per test, scenes made through their registrations and put
// on stage as the loading screen does, touches through the real dispatcher, a stand-in house map)
// with stand-ins for the sub-games that a test does not play.
#pragma once

#include "../hall/HallFixture.h"

#include "engine/render/Renderer.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stands in for a scene of the road that is not under test here.
template <GameNumber N> class RoomStandIn : public PBase {
  public:
    GameNumber getGameNumber() override { return N; }
};

class RoomFixture : public HallFixture {
  protected:
    void SetUp() override {
        HallFixture::SetUp();
        standIn<kP004Sock>();
        standIn<kP004Cloth>();
    }

    template <GameNumber N> static void standIn() {
        static std::unique_ptr<PLoader> loader;
        if (!PLoader::getLoader(N)) loader.reset(new PLoader(N, &PBase::createSceneNodeOf<RoomStandIn<N>>, nullptr));
    }
    static eng::SettingsStore* settings() { return eng::SettingsStore::getInstance(); }
    static void* argOf(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }
    // The scene on stage now answers this number.
    static bool onStage(GameNumber number) {
        PBase* now = runningScene();
        return now && now->getGameNumber() == number;
    }
    static eng::Vec2 worldOf(eng::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }
    void tapAndStep(eng::Node* node, float seconds) {
        tapNode(node);
        stepSeconds(seconds);
    }
    template <class T> static void collect(eng::Node* node, std::vector<T*>& out) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
            collect<T>(child, out);
        }
    }
    // One pixel of the stage drawn now.
    eng::Rgba8 pixelAt(const eng::Vec2& p) { return GLFixture::drawnPixel(scene(), p); }
    // The reward popups open on the stage now.
    static std::vector<P034*> popups() {
        std::vector<P034*> found;
        if (stage()) collect<P034>(stage(), found);
        return found;
    }
};
