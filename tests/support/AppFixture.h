// The headless app of a test: virtual clock, a fresh director with a GL view of 1363 x 768
// (design 1363 x 768, no-border), and an empty running scene. `step` runs frames of exactly
// 1/60 s through the same frame loop the host uses; 60 frames are 1000 ms of the virtual clock.
// Tear-down leaves the director and the clock as a fresh process would have them.
#pragma once

#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

class AppFixture : public ::testing::Test {
  public:
    static constexpr float kDesignWidth = 1363;
    static constexpr float kDesignHeight = 768;

  protected:
    void SetUp() override;
    void TearDown() override;

    // n frames of 1/60 s.
    void step(int n = 1);
    // As many frames as `seconds` covers, rounded to the nearest frame.
    void stepSeconds(float seconds);

    // The empty scene that runs after SetUp (the director holds it; it is on stage).
    eng::Scene* scene() const { return m_scene; }
    eng::GLView* view() const { return m_view; }

  private:
    eng::Scene* m_scene = nullptr;
    eng::GLView* m_view = nullptr;
};
