// The no-border design resolution at the frame sizes phones, tablets and windows have: what the
// projection and viewport draw at a design point is the window pixel that touch conversion maps
// back to that point, and the visible rectangle fills the frame exactly.
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

struct FrameSize {
    float width, height;
};

// Where the director's projection and the last viewport put a design point, in window pixels
// (origin top-left, as touches report them).
Vec2 drawnAt(const GLView* view, const Vec2& design) {
    const Mat4& proj = Director::getInstance()->getMatrix(Director::MatrixStack::PROJECTION);
    const Vec3 ndc = proj.transformPoint(Vec3(design.x, design.y, 0));
    const Rect vp = view->getLastViewPortInPixels();
    const float glX = vp.origin.x + (ndc.x + 1) / 2 * vp.size.width;
    const float glY = vp.origin.y + (ndc.y + 1) / 2 * vp.size.height;
    return Vec2(glX, view->getFrameSize().height - glY);
}

class ScreenSizes : public AppFixture {};

} // namespace

TEST_F(ScreenSizes, ProjectionViewportVisibleAreaAndTouchesAgree) {
    for (const FrameSize& f :
         {FrameSize{800, 600}, FrameSize{1024, 768}, FrameSize{1280, 720}, FrameSize{1363, 768}, FrameSize{1920, 1080},
          FrameSize{2000, 1536}, FrameSize{2340, 1080}, FrameSize{2560, 1440}}) {
        SCOPED_TRACE(testing::Message() << f.width << "x" << f.height);
        // The host's order: the frame size first, the view to the director, then the start-up's
        // design resolution.
        RefPtr<GLView> view = GLView::create("sizes");
        view->setFrameSize(f.width, f.height);
        Director* director = Director::getInstance();
        director->setOpenGLView(view.get());
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::NO_BORDER);
        director->setViewport();

        const Vec2 origin = director->getVisibleOrigin();
        const Size visible = director->getVisibleSize();
        EXPECT_NEAR(visible.width / visible.height, f.width / f.height, 1e-3);
        EXPECT_TRUE(visible.width <= kDesignWidth + 0.01f && visible.height <= kDesignHeight + 0.01f);
        const Vec2 corners[] = {origin, origin + Vec2(visible.width, visible.height)};
        const Vec2 cornerPixels[] = {Vec2(0, f.height), Vec2(f.width, 0)};
        for (int i = 0; i < 2; ++i) {
            const Vec2 px = drawnAt(view.get(), corners[i]);
            EXPECT_NEAR(px.x, cornerPixels[i].x, 0.5f) << "corner " << i;
            EXPECT_NEAR(px.y, cornerPixels[i].y, 0.5f) << "corner " << i;
        }
        for (const Vec2& p : {Vec2(681.5f, 384), Vec2(820, 150), Vec2(360, 150), Vec2(1200, 700)}) {
            const Vec2 px = drawnAt(view.get(), p);
            const Vec2 touched = view->windowToDesign(px.x, px.y);
            EXPECT_NEAR(touched.x, p.x, 0.05f) << p.x << "," << p.y;
            EXPECT_NEAR(touched.y, p.y, 0.05f) << p.x << "," << p.y;
        }
    }
}
