#include "engine/core/FrameStepper.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"

namespace eng {

void stepFrame() {
    clock::advanceUs(clock::nextFrameStepUs());
    Director::getInstance()->mainLoop(1.0f / 60.0f);
}

void stepFrames(int n) {
    for (int i = 0; i < n; ++i)
        stepFrame();
}

} // namespace eng
