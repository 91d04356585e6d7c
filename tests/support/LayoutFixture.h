// The headless app for the layout readers' tests: GL made current (sprites and buttons take their
// sizes from their textures), layouts read from text into the running scene, and the caches a
// layout fills (skeleton data, sprite frames) emptied when the test ends.
#pragma once

#include "engine/base/RefCounted.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/core/XKLayerJson2x.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "skeleton/Json.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class LayoutFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        GLFixture::context();
    }
    void TearDown() override {
        AppFixture::TearDown();
        eng::AutoreleasePool::instance().drain();
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // A generation-2 layout read from text under that file name, in the running scene.
    XKLayerJson2x* layoutFromText(const std::string& text, const char* fileName = "inline.json") {
        std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(text);
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        auto* layout = new XKLayerJson2x();
        EXPECT_TRUE(layout->initFromJson(doc->root(), fileName));
        layout->autorelease();
        scene()->addChild(layout);
        return layout;
    }
};
