#include "engine/core/FrameStepper.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/GLContext.h"

namespace eng {

void stepFrame() {
    clock::advanceUs(clock::nextFrameStepUs());
    Director* director = Director::getInstance();
    // On the virtual clock a frame sees every background result in flight, as the host's
    // headless loop does.
    if (clock::isVirtual())
        background::settle([director] { director->getScheduler()->runFunctionsFromEngineThreadQueue(); });
    director->mainLoop(1.0f / 60.0f);
    if (GLContext* context = GLContext::current()) context->swapBuffers();
}

void stepFrames(int n) {
    for (int i = 0; i < n; ++i)
        stepFrame();
}

} // namespace eng
