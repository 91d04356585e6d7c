// The built-in demo the host runs until the game's start-up exists: a background, a turning star
// that changes colour when tapped, at the design resolution.
#pragma once

#include "engine/core/Application.h"

namespace eng {
namespace host {

class DemoApplication : public Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};

} // namespace host
} // namespace eng
