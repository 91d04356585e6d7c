// The headless app for the tests of the framework's touchable nodes: GL made current (textures give
// the nodes their sizes) and no node left holding the moving finger, which the framework keeps
// process-wide, before and after each test.
#pragma once

#include "framework/core/XKBase.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

class TouchNodeFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        XKBase::globalMovingTouchId = -1;
    }
    void TearDown() override {
        XKBase::globalMovingTouchId = -1;
        AppFixture::TearDown();
    }
};
