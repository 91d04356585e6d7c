/*
 * Builds a single scene from a centred background and a spinning star, and ties a touch listener
 * to the star. The launch handler does all the building and sets the design resolution before it
 * reads the window size used to place the sprites; the background and foreground handlers only
 * stop and restart the director's animation.
 */
#include "host/DemoApplication.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/GLView.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace eng {
namespace host {

void DemoApplication::initGLContextAttrs() { Application::setGLContextAttrs(GLContextAttrs{}); }

bool DemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(1.0f / 60.0f);

    Scene* scene = Scene::create();
    Size win = director->getWinSize();
    // An image that cannot be loaded leaves its sprite out, and the launch still succeeds.
    if (Sprite* bg = Sprite::create("host/demo_background.png")) {
        bg->setPosition(win.width / 2, win.height / 2);
        scene->addChild(bg, -1);
    }
    Sprite* star = Sprite::create("host/demo_star.png");
    if (star) {
        star->setName("star");
        star->setPosition(win.width / 2, win.height / 2);
        // One full turn takes 4 seconds, so 90 degrees a second.
        star->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
        scene->addChild(star);

        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onBegan = [star](Touch* t, Event*) {
            // The touch is moved into the star's own space, so an upright rectangle fits however
            // far the star has turned.
            Vec2 p = star->convertTouchToNodeSpace(t);
            Size s = star->getContentSize();
            return Rect(0, 0, s.width, s.height).containsPoint(p);
        };
        listener->onEnded = [star](Touch*, Event*) {
            star->setColor(star->getColor() == Rgb8::WHITE ? Rgb8::RED : Rgb8::WHITE);
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, star);
    }
    director->runWithScene(scene);
    return true;
}

void DemoApplication::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void DemoApplication::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

} // namespace host
} // namespace eng
