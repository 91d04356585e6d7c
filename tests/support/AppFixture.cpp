#include "support/AppFixture.h"

#include "engine/base/Clock.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TouchInput.h"
#include "support/TestEnv.h"

#include <cmath>

namespace {
// Each test's virtual clock starts a minute after the previous one ended, so time only moves forward
// within a process: debounce records kept by process-wide code never refuse a later test's first tap.
int64_t g_nextStartMs = 1700000000000LL;
} // namespace

void AppFixture::SetUp() {
    testenv::sandbox();
    eng::clock::installVirtual(g_nextStartMs);
    eng::Director* dir = eng::Director::getInstance();
    dir->reset();
    eng::TouchInput::instance().reset();
    m_view = eng::GLView::create("test");
    m_view->setFrameSize(kDesignWidth, kDesignHeight);
    m_view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    dir->setOpenGLView(m_view);
    dir->setAnimationInterval(1.0f / 60.0f);
    m_scene = eng::Scene::create();
    dir->runWithScene(m_scene);
    step(1); // the scene enters in the first frame
    ASSERT_EQ(dir->getRunningScene(), m_scene);
}

void AppFixture::TearDown() {
    if (eng::clock::isVirtual()) g_nextStartMs = eng::clock::nowMs() + 60000;
    eng::TouchInput::instance().reset();
    eng::NotificationCenter::getInstance()->removeAll();
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::instance().drain();
    eng::clock::uninstallVirtual();
    m_scene = nullptr;
    m_view = nullptr;
}

void AppFixture::step(int n) { eng::stepFrames(n); }

void AppFixture::stepSeconds(float seconds) {
    if (seconds <= 0) return;
    step(static_cast<int>(std::lround(seconds * 60.0f)));
}
