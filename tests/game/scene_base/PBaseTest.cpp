// The scene base's frame, by GameNumber, headless on the virtual clock: UI layers, back and next
// buttons, snapshot layer, popup menu, banner placeholder, music, the entered-games count and the
// forwarding of the app's pause and resume events. Images are small PNGs written into the
// process's sandbox, which the tests put first on the search path.
#include "framework/services/JavaSide.h"

#include "engine/actions/MoveActions.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPPopupMenu.h"
#include "framework/services/ZPSnapshotLayer.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/PBase.h"
#include "game/shell/Common.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/CommonTemplate.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/LayoutText.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

using javaside::Call;

namespace {

// A scene with PBase's whole frame under whichever number a test gives it. It adds counters for
// the pause, resume and next-button hooks, so a test can see that PBase called them.
class TestScene : public PBase {
  public:
    static TestScene* createSceneNode(GameNumber number, void* arg) {
        // The number and the argument are stored before init, because init builds the frame that
        // belongs to getGameNumber. Set afterwards, the frame would be the one for kGameNone. The
        // scene comes back autoreleased, so a test has to add it to a parent or hold it in a
        // RefPtr.
        return eng::createAutoreleased<TestScene>([&](TestScene* scene) {
            scene->m_number = number;
            scene->setSceneArg(arg);
            scene->init();
            return true;
        });
    }
    GameNumber getGameNumber() override { return m_number; }
    void onRealGamePause() override { ++pauses; }
    void onRealGameResume() override { ++resumes; }
    void onNextButtonClick(eng::Node*, XKTouchEvent*) override { ++nextClicks; }

    int pauses = 0, resumes = 0, nextClicks = 0;

  private:
    GameNumber m_number = kGameNone;
};

// The house map the back button leads to: reached through the loading screen.
int g_mapsMade = 0;
// The loader ties a game number to the function that makes its scene. It stands at namespace
// scope, so it exists before the first test runs and the loading screen can find the number.
PLoader s_map(
    kP031Main,
    [](void* arg) -> eng::Node* {
        // Counting the creations lets the back-button test tell one map from two made in quick
        // succession.
        ++g_mapsMade;
        return TestScene::createSceneNode(kP031Main, arg);
    },
    nullptr);
// The title screen the house map's home button leads to.
PLoader s_title(
    kP041Home, [](void* arg) -> eng::Node* { return TestScene::createSceneNode(kP041Home, arg); }, nullptr);

// Writes a plain picture of w by h pixels under the sandbox, making the folders on the way. The
// sandbox path must end in a slash, since the relative name is appended to it as it is.
void writePng(const std::string& relative, int w, int h) {
    const std::string path = testenv::sandbox() + relative;
    // The search starts at 1 to skip the leading slash of an absolute path. Each further slash
    // ends one folder name: for "button/snapshot/close.png" the last two folders made are "button"
    // and "button/snapshot". A folder that exists already makes mkdir fail, which does no harm,
    // and the file name itself is never made a folder.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    // Four bytes for each pixel, so 80 by 60 takes 19200. The tests look at sizes and not at
    // colours, so one value fills every channel.
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 200);
    eng::RefPtr<eng::Image> image(new eng::Image());
    // The RefPtr took a reference of its own on top of the one from new. Releasing that first one
    // leaves the RefPtr as the only owner, and the image goes when the function returns.
    image->release();
    image->initWithRawData(rgba.data(), rgba.size(), w, h, eng::PixelFormat::RGBA8888, false);
    image->saveToFile(path);
}

// Picks the recorded Java calls with one action number, in the order they were sent. The result is
// a copy, so it stays valid after the record is cleared, and it is empty when no such call was
// made.
std::vector<Call> callsOf(int action) {
    std::vector<Call> out;
    for (const Call& c : javaside::record())
        if (c.action == action) out.push_back(c);
    return out;
}

// Looks at direct children only and returns the first one that is a T or derives from it, or null.
// Anything nested deeper, such as the toolbar inside the top UI layer, needs its own parent passed
// in.
template <class T> T* childOfType(eng::Node* parent) {
    for (eng::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

// Gives each test the same start: fresh settings, a cleared Java side, no sounds loaded, the
// banner reported as not visible and the sandbox on the search path. TearDown puts back what would
// otherwise leak into the next test of the process.
class PBaseFrame : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(GLFixture::context(), nullptr); // buttons take their size from their textures
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        // The toolbars' last back key is process-wide.
        ZPToolbar::s_keyBackClickedTime = 0;
        ASSERT_FALSE(testenv::openFreshSettings("pbase").empty());
        XKUtils::start();
        XKUtils::setAdsDisabled(false);
        ZPToolbar::setBackKeyEnabled(true);
        // Taken before the sandbox is added below, so that TearDown can restore the list without
        // it.
        m_searchPaths = eng::FileUtils::getInstance()->getSearchPaths();
        // The files stay in the sandbox for the life of the process, so the first test writes them
        // and the later ones reuse them. The search path is restored after each test, which is why
        // adding it stands outside this block.
        static bool written = false;
        if (!written) {
            written = true;
            writePng("button/back.png", 80, 60);
            writePng("button/next.png", 90, 70);
            for (const char* f : {"button/menu.png", "button/home.png", "button/music_on.png", "button/music_off.png",
                                  "button/camera.png", "button/rate.png"})
                writePng(f, 64, 64);
            writePng("snapshotBg.png", 400, 300);
            writePng("appIcon.png", 64, 64);
            writePng("snapshotEffect.png", 64, 64);
            for (const char* f : {"button/snapshot/close.png", "button/snapshot/facebook.png",
                                  "button/snapshot/email.png", "button/snapshot/photos.png"})
                writePng(f, 48, 48);
            ::mkdir((testenv::sandbox() + "game").c_str(), 0700);
            ::mkdir((testenv::sandbox() + "game/json").c_str(), 0700);
            using layouttext::node;
            // The smallest layout that loads: a scene with a single node. The layout test needs
            // only a file that can be read, not any content.
            eng::FileUtils::writeStringToFile(
                layouttext::layout(layouttext::scene({node("SingleNodeObjectData", "ground")})),
                testenv::sandbox() + "game/json/pbase_scene.json");
            ::mkdir((testenv::sandbox() + "infoDialog").c_str(), 0700);
            // The dialog's layout must hold these four names, since the dialog tests look them up
            // and expect a click callback on each. The nodes are bare, without pictures.
            std::vector<std::string> children;
            for (const char* name : {"close", "likeUs", "contactUs", "rateUs"})
                children.push_back(node("SingleNodeObjectData", name));
            eng::FileUtils::writeStringToFile(layouttext::layout(layouttext::scene(children)),
                                              testenv::sandbox() + "infoDialog/infoDialog.json");
        }
        eng::FileUtils::getInstance()->addSearchPath(testenv::sandbox(), true);
        Common::sound.unloadAll();
        javaside::setAnswer(action::kBannerReallyVisible, "N");
    }
    void TearDown() override {
        // Answers still on their way are awaited and given two frames to be handled while the
        // scene and the prepared banner answer still exist. Only then is the state taken apart.
        javaside::waitForAnswers();
        step(2);
        javaside::setAnswer(action::kBannerReallyVisible, nullptr);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        eng::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        AppFixture::TearDown();
    }

    // A frame of 2000 x 1536: the visible area is 1000 x 768, starting at x 181.5.
    void cropTheWidth() {
        // The figures follow from a design size of 1363 by 768. NO_BORDER takes the larger scale,
        // 1536 / 768 = 2, so the visible width is 2000 / 2 = 1000 and (1363 - 1000) / 2 = 181.5 is
        // cut off on each side.
        view()->setFrameSize(2000, 1536);
        view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    }
    // On stage in the running scene, its entry finished.
    TestScene* onStage(GameNumber number, void* arg = nullptr) {
        // The parent added on the next line keeps the scene alive, so the returned plain pointer
        // holds only while the scene stays on stage. A test that removes it and still reads it
        // needs a RefPtr first.
        TestScene* s = TestScene::createSceneNode(number, arg);
        scene()->addChild(s);
        step(1);
        return s;
    }

    std::vector<std::string> m_searchPaths;
};

} // namespace

TEST_F(PBaseFrame, FrameByGameNumber) {
    cropTheWidth();
    // With the width cropped the visible origin is not 0, so a button placed by the design size
    // instead of the visible area would miss its expected position.
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    ASSERT_NEAR(origin.x, 181.5f, 0.01f);
    enum Banner { kNone, kTop, kBottom };
    // The parts of the frame expected for one game number. The banner field also says which edge
    // the placeholder belongs to, and that decides its waiting position.
    struct Case {
        GameNumber number;
        bool snapshot, popup, back;
        Banner banner;
    };
    // The rows cover each banner place, a scene with the popup menu instead of a back button
    // (kP031Main), one with neither (kP004Cloth) and the title screen, which has none of these
    // parts.
    const Case cases[] = {
        {kP001Lobby, true, false, true, kTop},      {kP002Tree, true, false, true, kBottom},
        {kP003Kitchen, true, false, true, kNone},   {kP004Cloth, true, false, false, kTop},
        {kP031Main, true, true, false, kBottom},    {kP041Home, false, false, false, kNone},
        {kP006Packaging, true, false, true, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.number));
        // These scenes are never put on stage, so what is checked is what creation alone builds.
        // The RefPtr holds the scene for one round of the loop.
        eng::RefPtr<TestScene> s(TestScene::createSceneNode(c.number, nullptr));
        ASSERT_NE(s->getTopUILayer(), nullptr);
        ASSERT_NE(s->getBottomUILayer(), nullptr);
        EXPECT_EQ(s->getTopUILayer()->getParent(), s.get());
        EXPECT_EQ(s->getTopUILayer()->getLocalZOrder(), 1000);
        EXPECT_EQ(s->getBottomUILayer()->getLocalZOrder(), 1000);
        EXPECT_EQ(s->getChildren().at(0), s->getTopUILayer()); // the top one is added first

        EXPECT_EQ(s->getSnapshotLayer() != nullptr, c.snapshot);
        if (s->getSnapshotLayer()) {
            EXPECT_EQ(s->getSnapshotLayer()->getLocalZOrder(), 9000);
            EXPECT_FALSE(s->getSnapshotLayer()->isVisible());
            EXPECT_EQ(s->getSnapshotLayer()->getButtons().size() + 1, 4u);
        }
        EXPECT_EQ(s->getPopupMenu() != nullptr, c.popup);
        if (s->getPopupMenu()) {
            EXPECT_EQ(s->getPopupMenu()->getParent(), s->getTopUILayer());
            // The tests reach the menu's buttons by these tags: 3105 leads home, 3102 belongs to
            // the sound and 109 is the camera.
            EXPECT_NE(s->getPopupMenu()->getButtonByTag(3105), nullptr);
            EXPECT_NE(s->getPopupMenu()->getButtonByTag(3102), nullptr);
            EXPECT_NE(s->getPopupMenu()->getButtonByTag(109), nullptr);
        }
        EXPECT_EQ(s->getBackButton() != nullptr, c.back);
        if (XKButton* back = s->getBackButton()) {
            EXPECT_EQ(back->getTag(), 3103);
            EXPECT_EQ(back->getParent(), s->getTopUILayer());
            EXPECT_EQ(back->getLocalZOrder(), 1000);
            // Its corner sits 10 units inside the visible area's left and top edges.
            EXPECT_NEAR(back->getPosition().x - 40, origin.x + 10, 0.01f);
            // The position is the button's centre, and back.png was written as 80 by 60, so 40 and
            // 30 are its halves. In this cropped view the centre comes to x = 181.5 + 10 + 40 =
            // 231.5 and y = 768 - 10 - 30 = 728.
            EXPECT_NEAR(back->getPosition().y + 30, origin.y + visible.height - 10, 0.01f);
            EXPECT_NE(childOfType<ZPToolbar>(s->getTopUILayer()), nullptr); // its back key
        }
        if (c.number == kP041Home) {
            // The title screen has no back button, yet it still answers the back key. Its toolbar
            // therefore hangs on the scene itself and not on the top UI layer.
            EXPECT_NE(childOfType<ZPToolbar>(s.get()), nullptr);
        }

        eng::LayerColor* banner = s->getAdBanner();
        EXPECT_EQ(banner != nullptr, c.banner != kNone);
        if (banner) {
            EXPECT_EQ(banner->getLocalZOrder(), 8000);
            // The layer only keeps the banner's place and must not be seen. Either its own opacity
            // or the one it ends up displayed with may be the zero.
            EXPECT_EQ(banner->getDisplayedOpacity() == 0 || banner->getOpacity() == 0, true);
            EXPECT_FLOAT_EQ(banner->getContentSize().width, kDesignWidth);
            const float h = banner->getContentSize().height;
            // The waiting place is the shown place moved out by the banner's height and 5 more.
            // The top one is shown at the upper edge and waits at that edge + h + 5. The bottom
            // one is shown at 0 and waits at -5 - h, so a height of 90 would give -95.
            const float awayY = c.banner == kTop ? origin.y + visible.height + h + 5 : -5 - h;
            EXPECT_NEAR(banner->getPosition().y, awayY, 0.01f);
        }
    }
}

TEST_F(PBaseFrame, SecondInitsDoNothingAndTheLayoutIsCentred) {
    eng::RefPtr<TestScene> s(TestScene::createSceneNode(kP002Tree, nullptr));
    eng::LayerColor* banner = s->getAdBanner();
    ZPSnapshotLayer* snapshot = s->getSnapshotLayer();
    // Each init keeps an existing object, so the pointers must not change. A replaced banner or
    // snapshot layer would leave the first one behind as a second child.
    s->initAdsBanner(); // the bottom one came first and decides
    s->initAdsBannerBottom();
    s->initSnapshot();
    EXPECT_EQ(s->getAdBanner(), banner);
    EXPECT_EQ(s->getSnapshotLayer(), snapshot);
    EXPECT_EQ(banner->getAnchorPoint(), eng::Vec2(0, 0));

    // A layout that cannot be read leaves the pointer null and does not count as the one allowed
    // init, so the next call with a good file still succeeds.
    s->initSceneJson("game/json/no_such_layout.json");
    EXPECT_EQ(s->getSceneJson(), nullptr);
    s->initSceneJson("game/json/pbase_scene.json");
    XKLayerJson* layout = s->getSceneJson();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getParent(), s.get());
    EXPECT_EQ(layout->getLocalZOrder(), 0);
    EXPECT_EQ(layout->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(layout->getPosition(), eng::Vec2(kDesignWidth / 2, kDesignHeight / 2));
    s->initSceneJson("game/json/pbase_scene.json");
    EXPECT_EQ(s->getSceneJson(), layout);
    EXPECT_EQ(s->getGameName(), "P002Tree");
}

TEST_F(PBaseFrame, BackGoesToTheHouseMapOnceWithinHalfASecond) {
    TestScene* s = onStage(kP001Lobby);
    stepSeconds(1.0f); // past the toolbars' 800 ms back-key rule
    // The counter is shared by the whole process, and other tests may have passed through the map.
    g_mapsMade = 0;
    // A voice of the scene waiting for its delayed start must not start over the next scene.
    Common::sound.play("Pemmy:win", 0, 2.0f, false, nullptr, 1.0f);
    ASSERT_EQ(Common::sound.conParams["Pemmy:win"].state, ConParam::Delayed);
    XKButton* back = s->getBackButton();
    // The button's position is in its parent's coordinates, so the parent has to convert it. The
    // tap then goes in as a touch and tests the button's wiring as well as its handler.
    testtouch::tap(back->getParent()->convertToWorldSpace(back->getPosition()));
    // The change is only queued at this point. The director still runs the old scene, and the next
    // scene can be compared by pointer to see whether a second change replaced it.
    eng::Scene* change = eng::Director::getInstance()->getNextScene();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(Loading::s_loadingType, 2);
    // A key in conParams shows that the sound was started. It is asked with count, because the
    // square brackets would create a missing entry.
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_EQ(Common::sound.conParams["Pemmy:win"].state, ConParam::Settled);
    // Within 500 ms: neither a second tap nor the back key starts another change, nor sounds.
    const int buttonSound = Common::sound.conParams["Common:button"].effectId;
    // Calls the handler directly, while the first change is still pending. The same next scene and
    // the same effect id afterwards show that it returned before doing anything, as a second start
    // of the sound would have given a new id.
    s->onBackClick();
    EXPECT_EQ(eng::Director::getInstance()->getNextScene(), change);
    EXPECT_EQ(Common::sound.conParams["Common:button"].effectId, buttonSound);
    stepSeconds(0.85f); // past the back key's 800 ms too, still inside the loading screen
    Loading* loading = childOfType<Loading>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP031Main);
    stepSeconds(1.5f);
    // Exactly one map after the loading screen has finished: the refused second click left nothing
    // queued that would load it again.
    EXPECT_EQ(g_mapsMade, 1);
    EXPECT_NE(childOfType<TestScene>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(PBaseFrame, HardwareBackKeyLeavesTheScene) {
    // Any scene with a back button would do here. The second that follows takes the key past the
    // toolbars' 800 ms rule.
    onStage(kP005Dining);
    stepSeconds(1.0f);
    testtouch::backKey();
    EXPECT_EQ(Loading::s_loadingType, 2);
    // The key press only queues the change; the transition begins with the next frame.
    step(1);
    EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
}

TEST_F(PBaseFrame, TitleScreenBackKeyGoesToTheJavaSide) {
    onStage(kP041Home);
    stepSeconds(1.0f);
    // Entering the scene sends calls of its own. Clearing them makes the comparison below mean
    // that the key press sent this one call with action 16.
    javaside::clearRecord();
    testtouch::backKey();
    EXPECT_EQ(callsOf(16), std::vector<Call>{javaside::voidCall(action::kBackKey, "")});
    step(1);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
}

TEST_F(PBaseFrame, NextButtonDropsInOnceAndSlidesAway) {
    TestScene* s = onStage(kP001Lobby);
    // The frame does not create the next button by itself. The game asks for it, and it stays
    // hidden until showNextButton.
    s->initNextButton();
    XKButton* next = s->getNextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(next->getParent(), s->getTopUILayer());
    EXPECT_EQ(next->getLocalZOrder(), 6);
    // The saved position is the resting place, which both animations are measured from, so it can
    // be read while the button is still hidden.
    const eng::Vec2 rest = next->getSavedPosition();
    EXPECT_NEAR(rest.x, kDesignWidth - 45 - 30, 0.01f);
    // next.png was written as 90 by 70. So x is the design width less half the button and a margin
    // of 30, 1363 - 45 - 30 = 1288. The height counts with 0.3 and not a half: 768 - 21 - 10 =
    // 737.
    EXPECT_NEAR(rest.y, kDesignHeight - 70 * 0.3f - 10, 0.01f);

    s->showNextButton();
    step(1);
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->isEnabled());
    // After a single frame of the 0.3 s drop most of the 300 units must still be ahead. A button
    // that jumped straight to its place would fail here.
    EXPECT_GT(next->getPosition().y, rest.y + 250); // dropping in from 300 above
    stepSeconds(0.35f);
    EXPECT_NEAR(next->getPosition().y, rest.y, 0.5f);
    // Two wiggles of 0.8 s after the 0.3 s drop: the second reaches 10 degrees at 1.3 s.
    stepSeconds(0.95f);
    EXPECT_NEAR(next->getRotation(), 10.0f, 0.5f);
    // The second wiggle starts at 0.3 + 0.8 = 1.1 s and ends at 1.9 s. This step reaches 2.05 s,
    // when the button must stand upright again.
    stepSeconds(0.75f);
    EXPECT_NEAR(next->getRotation(), 0.0f, 0.01f);

    s->hideNextButton();
    // The button stops taking taps as soon as the slide starts, though it can still be seen until
    // the slide ends.
    EXPECT_FALSE(next->isEnabled());
    stepSeconds(0.25f);
    EXPECT_FALSE(next->isVisible());
    EXPECT_NEAR(next->getPosition().y, rest.y + 400, 0.5f);

    // The "nextShow" debounce: a show within 500 ms of the last one is refused.
    stepSeconds(1.0f);
    // No time passes between these three calls, so the second show is refused and the hide before
    // it stands. That is why the button is found disabled after the next frame.
    s->showNextButton();
    s->hideNextButton();
    s->showNextButton();
    step(1);
    EXPECT_FALSE(next->isEnabled());
    // 0.6 s takes the next show past the 500 ms limit, so it is accepted.
    stepSeconds(0.6f);
    s->showNextButton();
    EXPECT_TRUE(next->isEnabled());
}

TEST_F(PBaseFrame, BannerPlaceholderFollowsTheBannerAndPushesTheTopLayer) {
    TestScene* s = onStage(kP001Lobby);
    eng::LayerColor* banner = s->getAdBanner();
    ASSERT_NE(banner, nullptr);
    const float h = banner->getContentSize().height;
    const eng::Vec2 rest = s->getTopUILayer()->getSavedPosition();
    // SetUp prepared the answer "N", so the scene enters with the placeholder away and the layer
    // at rest.
    EXPECT_FALSE(s->isAdBannerShown());

    // Nothing tells the scene about the change. It asks the Java side at each refresh, so the new
    // answer takes effect at the next one.
    javaside::setAnswer(action::kBannerReallyVisible, "Y");
    stepSeconds(0.45f); // one refresh period, then the 0.2 s move
    EXPECT_TRUE(s->isAdBannerShown());
    EXPECT_NEAR(banner->getPosition().y, kDesignHeight, 0.5f);
    // The top layer moves down by the banner's height plus 10, to keep the back button clear of
    // it. The bottom layer further down uses 5 instead.
    EXPECT_NEAR(s->getTopUILayer()->getPosition().y, rest.y - (h + 10), 0.5f);

    javaside::setAnswer(action::kBannerReallyVisible, "N");
    stepSeconds(0.45f);
    EXPECT_FALSE(s->isAdBannerShown());
    EXPECT_NEAR(banner->getPosition().y, kDesignHeight + h + 5, 0.5f);
    EXPECT_NEAR(s->getTopUILayer()->getPosition().y, rest.y, 0.5f);

    // A refresh of duration 0 moves both at once.
    javaside::setAnswer(action::kBannerReallyVisible, "Y");
    s->refreshAdBanner(0);
    EXPECT_NEAR(banner->getPosition().y, kDesignHeight, 0.01f);
    EXPECT_NEAR(s->getTopUILayer()->getPosition().y, rest.y - (h + 10), 0.01f);

    // At the bottom the placeholder comes up to 0 and lifts the bottom layer by its height and 5.
    javaside::setAnswer(action::kBannerReallyVisible, "N");
    // The answer is back to "N" before this scene enters, so it starts with its placeholder away
    // as the first one did. Both scenes are now on stage and both keep asking.
    TestScene* b = onStage(kP002Tree);
    eng::LayerColor* bottom = b->getAdBanner();
    ASSERT_NE(bottom, nullptr);
    const eng::Vec2 bottomRest = b->getBottomUILayer()->getSavedPosition();
    javaside::setAnswer(action::kBannerReallyVisible, "Y");
    stepSeconds(0.45f);
    EXPECT_NEAR(bottom->getPosition().y, 0, 0.5f);
    // The height measured on the top placeholder serves here too, since both kinds are equally
    // high.
    EXPECT_NEAR(b->getBottomUILayer()->getPosition().y, bottomRest.y + h + 5, 0.5f);
    javaside::setAnswer(action::kBannerReallyVisible, "N");
    stepSeconds(0.45f);
    EXPECT_NEAR(bottom->getPosition().y, -5 - h, 0.5f);
    EXPECT_NEAR(b->getBottomUILayer()->getPosition().y, bottomRest.y, 0.5f);
}

TEST_F(PBaseFrame, EnteringRequestsTheBannerPlaysTheGroupMusicAndCountsRoomGames) {
    const std::string kUnusedSkeleton = "game/skeleton/pemmy/pemmy.json";
    // Only the address matters: it makes the scene's argument something other than null.
    int record = 1;
    // What entering one scene should cause. The same number can appear with and without an
    // argument, because the argument changes the banner request and the count.
    struct Case {
        GameNumber number;
        void* arg;
        const char* bannerY; // the banner request's y code, null for none
        bool music;
        int counted;
    };
    // The lobby is counted without an argument and not counted with one. The kitchen asks for no
    // banner without an argument and for one at -2 with it. The rows with music false must end
    // with the earlier music stopped, not merely left playing.
    const Case cases[] = {
        {kP001Lobby, nullptr, "-1", true, 1},      {kP001Lobby, &record, "-1", true, 0},
        {kP003Kitchen, nullptr, nullptr, true, 1}, {kP003Kitchen, &record, "-2", true, 0},
        {kP002Music, nullptr, "-1", false, 0},     {kP004Sock, nullptr, "-1", false, 0},
        {kP031Main, nullptr, "-2", true, 0},       {kP006Packaging, nullptr, nullptr, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + (c.arg ? " with an argument" : ""));
        // Starting from a known 5 makes the result 6 for a counted entry and 5 for one that is
        // not.
        eng::SettingsStore::getInstance()->setInt("gameCount", 5);
        // The music of the scene before: replaced by the group's, or stopped.
        Common::sound.playBackgroundMusic("BGM:P041", -1);
        // A negative id means that no music plays. The id of the earlier music must therefore be
        // valid, or the checks below could not tell replaced from stopped.
        const int musicBefore = XKUtils::getBackgroundMusicId();
        ASSERT_GE(musicBefore, 0);
        javaside::clearRecord();
        eng::LogCapture log;
        TestScene* s = onStage(c.number, c.arg);
        EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("gameCount", 0), 5 + c.counted);
        std::vector<Call> banners = callsOf(12);
        if (c.bannerY) {
            ASSERT_EQ(banners.size(), 1u);
            // The argument is a list with commas, and this looks for the x code and the y code
            // side by side, for example ",-2,-1,". The commas around them keep -1 from matching
            // the start of a longer number.
            EXPECT_NE(banners[0].argument.find(std::string(",-2,") + c.bannerY + ","), std::string::npos)
                << banners[0].argument;
        } else {
            EXPECT_TRUE(banners.empty());
        }
        if (c.music) {
            EXPECT_GE(XKUtils::getBackgroundMusicId(), 0);
            EXPECT_NE(XKUtils::getBackgroundMusicId(), musicBefore);
        } else {
            EXPECT_LT(XKUtils::getBackgroundMusicId(), 0);
        }
        EXPECT_FALSE(log.contains("PBase: release unused resource"));
        // Skeleton data that only the cache holds goes 0.1 s after the entry.
        XKSkeletonDataCache* skeletons = XKSkeletonDataCache::getInstance();
        // The data is loaded after the entry and no node uses it, so the cache is its only holder.
        // The release comes 0.1 s after the entry, so this must happen before that time is up.
        ASSERT_NE(skeletons->addSkeletonData(kUnusedSkeleton, "game/skeleton/pemmy/pemmy.atlas"), nullptr);
        stepSeconds(0.12f);
        EXPECT_TRUE(log.contains("------------- PBase: release unused resource.------------- ", "XKUtils"));
        EXPECT_EQ(skeletons->getSkeletonData(kUnusedSkeleton), nullptr);
        javaside::clearRecord();
        s->removeFromParent();
        // Leaving hides the banner in every row, also in those that never asked for one.
        EXPECT_EQ(callsOf(13), std::vector<Call>{javaside::voidCall(action::kHideBanner, "")});
    }
}

TEST_F(PBaseFrame, PauseAndResumeEventsReachTheHooksOnlyWhileOnStage) {
    TestScene* s = onStage(kP008Snowfight);
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent("myPauseGame");
    dispatcher->dispatchCustomEvent("myResumeGame");
    // The second resume has no pause before it. It is still passed on, so the hooks must not count
    // on the events coming in pairs.
    dispatcher->dispatchCustomEvent("myResumeGame");
    EXPECT_EQ(s->pauses, 1);
    EXPECT_EQ(s->resumes, 2);
    // Without this reference, removing the scene could destroy it, and its counter could not be
    // read afterwards.
    eng::RefPtr<TestScene> keep(s);
    s->removeFromParent();
    dispatcher->dispatchCustomEvent("myPauseGame");
    EXPECT_EQ(s->pauses, 1);
}

namespace {
// Overrides init to note the argument at the moment initialisation begins. Reading it after
// creation would not show whether it was there in time.
class DiningStandIn : public PBase {
  public:
    GameNumber getGameNumber() override { return kP005Dining; }
    bool init() override {
        initialisedWithArg = getSceneArg();
        return PBase::init();
    }
    void* initialisedWithArg = nullptr;
};
} // namespace

TEST_F(PBaseFrame, CreationFunctionStoresTheArgumentBeforeInitialisation) {
    int record = 3;
    // This goes through the creation template that PBase offers, not through TestScene's own
    // function, which would prove nothing about PBase's order of steps.
    eng::RefPtr<eng::Node> node(PBase::createSceneNodeOf<DiningStandIn>(&record));
    auto* scene = dynamic_cast<DiningStandIn*>(node.get());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->initialisedWithArg, &record);
    EXPECT_NE(scene->getTopUILayer(), nullptr);
}

TEST_F(PBaseFrame, PauseGameStopsAWholeTree) {
    TestScene* s = onStage(kP009Ski);
    // The moving node sits two levels below the scene, so a pause that reached only the scene or
    // its direct children would leave it moving.
    eng::Node* child = eng::Node::create();
    eng::Node* grandChild = eng::Node::create();
    child->addChild(grandChild);
    s->addChild(child);
    grandChild->runAction(eng::MoveBy::create(1.0f, eng::Vec2(100, 0)));
    // A few frames get the move going while leaving most of its second, so that there is still
    // some way to go after the resume.
    step(6);
    PBase::pauseGame(s);
    const float x = grandChild->getPosition().x;
    step(10);
    EXPECT_FLOAT_EQ(grandChild->getPosition().x, x);
    PBase::resumeGame(s);
    step(10);
    EXPECT_GT(grandChild->getPosition().x, x);
}

TEST_F(PBaseFrame, SnapshotClearsTheScreenAndCloseRestoresIt) {
    TestScene* s = onStage(kP031Main);
    ZPSnapshotLayer* snapshot = s->getSnapshotLayer();
    ASSERT_NE(snapshot, nullptr);
    // Taken before the picture, because the app-icon mark is added to the scene for the shot and
    // must be removed afterwards.
    const size_t children = s->getChildrenCount();
    javaside::clearRecord();
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(109), nullptr); // the camera
    EXPECT_TRUE(snapshot->isVisible());
    EXPECT_FALSE(s->getPopupMenu()->isVisible());
    EXPECT_FALSE(s->getAdBanner()->isVisible());
    EXPECT_EQ(callsOf(13), std::vector<Call>{javaside::voidCall(action::kHideBanner, "")});
    EXPECT_EQ(s->getChildrenCount(), children); // the app-icon mark is gone again
    // The picture is kept as a texture beyond the shot. The mail, share and album buttons work
    // from it later.
    EXPECT_NE(XKUtils::getLastScreenShotTexture(), nullptr);

    // A second camera tap within 2 s takes no picture.
    snapshot->hide(false);
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(109), nullptr);
    EXPECT_FALSE(snapshot->isVisible());

    javaside::clearRecord();
    // Empties the sound table, so the close sound found below was started by this click.
    Common::sound.unloadAll();
    s->onSnapshotClick(snapshot->getCloseButton(), nullptr);
    EXPECT_EQ(Common::sound.conParams.count("Common:close"), 1u);
    EXPECT_TRUE(s->getPopupMenu()->isVisible());
    EXPECT_TRUE(s->getAdBanner()->isVisible());
    EXPECT_EQ(callsOf(31), std::vector<Call>{javaside::voidCall(action::kFullScreenAdAt, "0")});
    EXPECT_EQ(callsOf(12).size(), 1u); // the banner again
}

TEST_F(PBaseFrame, TheMenusTapsSoundAndHomeLeavesForTheTitle) {
    TestScene* s = onStage(kP031Main);
    stepSeconds(1.0f);
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(3102), nullptr); // the menu switched the sound
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(3101), nullptr);
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    // The sound taps make the button sound but must not leave the scene.
    EXPECT_EQ(eng::Director::getInstance()->getNextScene(), nullptr);
    // Removes the entry left by the two taps above; otherwise the check after the home tap would
    // pass without a new sound.
    Common::sound.unloadAll();
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(3105), nullptr);
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_EQ(Loading::s_loadingType, 2);
    stepSeconds(0.85f);
    Loading* loading = childOfType<Loading>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP041Home);
    // Lets the loading screen finish and the title come up, so the test does not end in the middle
    // of a scene change.
    stepSeconds(1.5f);
}

TEST_F(PBaseFrame, TitleScreenTakesNoSnapshot) {
    TestScene* s = onStage(kP041Home);
    // The title screen has no snapshot layer. The same number of children shows that the call
    // stopped before it added the mark for the picture.
    const size_t children = s->getChildrenCount();
    s->showSnapshot(nullptr);
    EXPECT_EQ(s->getChildrenCount(), children);
}

TEST_F(PBaseFrame, InfoDialogOpensOverTheRunningScene) {
    TestScene* s = onStage(kP031Main);
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(111), nullptr);
    // The dialog is a child of the running scene and not of the game scene, so it lies over the
    // whole of it.
    ZPModalDialog* dialog = childOfType<ZPModalDialog>(scene());
    ASSERT_NE(dialog, nullptr);
    stepSeconds(0.6f);
    EXPECT_TRUE(dialog->isShown());
    bool foundClose = false;
    for (eng::Node* child : dialog->getChildren())
        if (auto* json = dynamic_cast<XKLayerJson*>(child)) {
            ASSERT_NE(json->getSubNode("close"), nullptr);
            // The close node gets the same tag as the back button, 3103.
            EXPECT_EQ(json->getSubNode("close")->getTag(), 3103);
            for (const char* name : {"close", "likeUs", "contactUs", "rateUs"}) {
                ASSERT_NE(json->getSubBase(name), nullptr) << name;
                EXPECT_TRUE(json->getSubBase(name)->hasOnClick()) << name;
                EXPECT_TRUE(json->getSubNode(name)->isVisible()) << name; // the desktop's channel hides none
            }
            foundClose = true;
        }
    // Without this the test would pass if the dialog had no layout at all, since the loop would
    // then check nothing.
    EXPECT_TRUE(foundClose);
}

// ---- what the parents' buttons send to the Java side, byte for byte ------------------------------------

namespace {

// An empty file does not count as saved, and an empty path is refused before stat is asked.
bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}
// The click handlers decide by the tag of the node they get, so a bare node can stand for a
// button. The static reference keeps the latest one alive; the next call replaces it, so the
// pointer must not be kept across calls.
eng::Node* tagged(int tag) {
    static eng::RefPtr<eng::Node> node;
    node = eng::Node::create();
    node->setTag(tag);
    return node.get();
}
// Builds the expected mail text from the same table the app reads, so a changed text in the table
// does not break the tests. Only the layout of the fields is fixed here.
std::string shareTemplateWithLink() {
    return CommonTemplate::fillStoreLink(CommonTemplate::googleValue("EMAIL_SHARE"),
                                         CommonTemplate::googleValue("THIS_APP_STORE_URL_LONG"));
}

} // namespace

TEST_F(PBaseFrame, SnapshotMailShareAndAlbumReachTheJavaSideByteForByte) {
    TestScene* s = onStage(kP031Main);
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(109), nullptr);
    ASSERT_NE(XKUtils::getLastScreenShotTexture(), nullptr);
    const std::string tmp = XKUtils::callaction_retstr(action::kTemporaryFolder, "");
    ASSERT_FALSE(tmp.empty());

    // Mail: the template's three fields with the store link, then the saved picture's path.
    std::vector<Call> calls = javaside::sent([&] { s->onSnapshotClick(tagged(102), nullptr); });
    ASSERT_EQ(callsOf(2).size(), 1u);
    const std::string mail = callsOf(2)[0].argument;
    const std::string fields = shareTemplateWithLink();
    // The mail must begin with exactly these fields. What follows them is taken as the
    // attachment's path, so a wrong field would otherwise show up as a strange path.
    ASSERT_EQ(mail.compare(0, fields.size(), fields), 0) << mail;
    const std::string attachment = mail.substr(fields.size());
    EXPECT_EQ(attachment.compare(0, tmp.size(), tmp), 0) << attachment;
    EXPECT_TRUE(fileExists(attachment)) << attachment;
    // All three bars belong to the template's fields, each closing one, and the path after them
    // has none.
    EXPECT_EQ(std::count(mail.begin(), mail.end(), '|'), 3);
    EXPECT_EQ(calls.back(), javaside::voidCall(action::kSendMail, mail));

    // Share: the social-network id, the picture, an empty text; mail and share have no debounce.
    for (int i = 0; i < 2; ++i) {
        // sent runs the click and starts a new record for it, so each round must find exactly one
        // share. The second round shows that no time limit applies.
        javaside::sent([&] { s->onSnapshotClick(tagged(104), nullptr); });
        ASSERT_EQ(callsOf(8).size(), 1u);
        const std::string share = callsOf(8)[0].argument;
        ASSERT_EQ(share.compare(0, 16, "100000000000001|"), 0) << share;
        ASSERT_EQ(share.back(), '|');
        // The first 16 characters are the id and its bar, and the last character is the closing
        // bar. The path is the rest, size - 17 long: a text of 40 characters holds a path of 23.
        EXPECT_TRUE(fileExists(share.substr(16, share.size() - 17))) << share;
    }

    // Album: the folder asked with the prefix, the saved file, then the album's refresh; once in 2 s.
    calls = javaside::sent([&] { s->onSnapshotClick(tagged(110), nullptr); });
    ASSERT_EQ(callsOf(5).size(), 1u);
    EXPECT_EQ(callsOf(5)[0].argument, "PemmyHolidays");
    ASSERT_EQ(callsOf(17).size(), 1u);
    const std::string saved = callsOf(17)[0].argument;
    EXPECT_NE(saved.find("/PemmyHolidays"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 4), ".jpg");
    EXPECT_TRUE(fileExists(saved)) << saved;
    EXPECT_EQ(callsOf(34), std::vector<Call>{javaside::voidCall(action::kAlbumRefresh, "")});
    std::vector<int> order;
    for (const Call& c : calls)
        if (c.action == 5 || c.action == 17 || c.action == 34) order.push_back(c.action);
    // The order matters to the album: the folder must be known before the file is saved, and a
    // refresh before the save would miss the new picture. Other calls between them are ignored.
    EXPECT_EQ(order, (std::vector<int>{5, 17, 34}));
    javaside::sent([&] { s->onSnapshotClick(tagged(110), nullptr); });
    EXPECT_TRUE(callsOf(5).empty());
}

TEST_F(PBaseFrame, APictureThatCannotBeSavedSendsTheMailWithoutItAndNoShare) {
    TestScene* s = onStage(kP031Main);
    // The picture is taken while the folder still works, so what fails below is the saving and not
    // the shot.
    s->onPopupMenuClick(s->getPopupMenu()->getButtonByTag(109), nullptr);
    // Nothing can be created under /proc, so saving fails there whatever rights the process has.
    javaside::setAnswer(action::kTemporaryFolder, "/proc/no/such/folder/");
    eng::LogCapture log;
    javaside::sent([&] { s->onSnapshotClick(tagged(102), nullptr); });
    // The fields go out alone, with nothing after the last bar. A mail still makes sense without a
    // picture, but a share does not and is dropped.
    EXPECT_EQ(callsOf(2), std::vector<Call>{javaside::voidCall(action::kSendMail, shareTemplateWithLink())});
    EXPECT_TRUE(log.contains("the mail goes without it"));
    javaside::sent([&] { s->onSnapshotClick(tagged(104), nullptr); });
    EXPECT_TRUE(callsOf(8).empty());
    EXPECT_TRUE(log.contains("nothing to share"));
    javaside::setAnswer(action::kTemporaryFolder, nullptr);

    // A store without a mail template still sends the mail: the fields are empty, the picture goes.
    auto& rows = ConfigDataTemplate<CommonTemplate>::mapdata;
    ASSERT_NE(ConfigDataTemplate<CommonTemplate>::getRow("Google:EMAIL_SHARE"), nullptr);
    // The table holds plain pointers, so the row is deleted by hand before its entry is erased.
    // Erasing alone would leak it, and deleting alone would leave a dangling pointer in the table.
    delete rows["Google:EMAIL_SHARE"];
    rows.erase("Google:EMAIL_SHARE");
    javaside::sent([&] { s->onSnapshotClick(tagged(102), nullptr); });
    ConfigDataTemplate<CommonTemplate>::isInstance = false; // rebuilt at the next look-up
    ASSERT_EQ(callsOf(2).size(), 1u);
    // With empty fields the whole argument is the picture's path, so it can be checked as a file
    // name without cutting anything off.
    EXPECT_TRUE(fileExists(callsOf(2)[0].argument)) << callsOf(2)[0].argument;
}

TEST_F(PBaseFrame, InfoDialogFeedbackRateAndLikeSendTheirExactStrings) {
    TestScene* s = onStage(kP031Main);
    s->showInfoDialog();
    stepSeconds(0.6f);
    ZPModalDialog* dialog = childOfType<ZPModalDialog>(scene());
    ASSERT_NE(dialog, nullptr);
    XKLayerJson* layout = childOfType<XKLayerJson>(dialog);
    ASSERT_NE(layout, nullptr);
    // This fixture's dialog has bare nodes: their click callbacks are run as a tap would run them.
    auto tapNamed = [&](const char* name) {
        eng::Node* node = layout->getSubNode(name);
        return javaside::sent([&] { layout->getSubBase(name)->doEventClick(node, nullptr); });
    };
    // Feedback: the version first (a string answer), then the mail of two fields with it.
    std::vector<Call> calls = tapNamed("contactUs");
    // Exactly two calls, and the order is fixed, because the version's answer becomes the end of
    // the mail.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], javaside::stringCall(action::kAppVersion, ""));
    EXPECT_EQ(calls[1], javaside::voidCall(action::kSendMail, CommonTemplate::googleValue("EMAIL_FEEDBACK") + "1.0.0"));
    // Rate: no title, the message, the store's link, "0"; then the analytics event.
    calls = tapNamed("rateUs");
    ASSERT_EQ(callsOf(23).size(), 1u);
    // Four values parted by commas. The text starts with a comma because the title is empty, and
    // the message itself must contain no comma, or the fields after it would shift.
    EXPECT_EQ(callsOf(23)[0].argument, ",If you like this game please rate it to keep free updates coming. Thanks!," +
                                           CommonTemplate::googleValue("THIS_APP_STORE_URL") + ",0");
    ASSERT_EQ(callsOf(43).size(), 1u);
    EXPECT_EQ(callsOf(43)[0].argument, "initiativeRate");
    // Like: the maker's page for the language, without the link flag.
    calls = tapNamed("likeUs");
    ASSERT_EQ(callsOf(1).size(), 1u);
    // The expected page depends on the language the process runs in, so the test asks for it
    // instead of assuming one.
    const bool chinese = ConfigLanguageSetting::instance()->getCurLanguage() == 1;
    EXPECT_EQ(callsOf(1)[0].argument, chinese ? "https://pemmyhouse.example/cn" : "https://pemmyhouse.example/en");
    EXPECT_TRUE(dialog->isVisible()); // it stays open after all three
}

TEST_F(PBaseFrame, StoreAndChannelDecideTheInfoButtonAndTheDialogsButtons) {
    // In this style the child starts the test program anew and runs the test up to the statement,
    // SetUp included, instead of continuing from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* store;
        const char* channel;
        bool infoButton, like, rate;
        const char* rateLink; // null: the store's own
    };
    // The stores other than Google in these rows, and the channel AUDIT, lose the info button. The
    // channels VIVO, OPPO, OPPO_APP and HUAWEI_GAME lose the like button, VIVO the rate button as
    // well, and OPPO alone has a rate link of its own.
    const Case cases[] = {
        {"Google", "GOOGLE_PLAY", true, true, true, nullptr},
        {"Google", "VIVO", true, false, false, nullptr},
        {"Google", "OPPO", true, false, true, "https://pemmyhouse.example/oppo-rate"},
        {"Google", "OPPO_APP", true, false, true, nullptr},
        {"Google", "HUAWEI_GAME", true, false, true, nullptr},
        {"Huawei_InTouch", "GOOGLE_PLAY", false, true, true, nullptr},
        {"Huawei_Store", "GOOGLE_PLAY", false, true, true, nullptr},
        {"China_Telecom", "GOOGLE_PLAY", false, true, true, nullptr},
        {"Google", "AUDIT", false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + " / " + c.channel);
        // Each row runs in its own process, so the store and channel set for one cannot reach the
        // next. A failed expectation inside the child would not reach the parent, so every check
        // has its own exit code: 2 info button, 3 no layout, 4 like, 5 rate, 6 the rate call.
        EXPECT_EXIT(
            {
                javaside::setAnswer(action::kStoreName, c.store);
                javaside::setAnswer(action::kChannel, c.channel);
                TestScene* s = onStage(kP031Main);
                if ((s->getPopupMenu()->getButtonByTag(111) != nullptr) != c.infoButton) std::_Exit(2);
                s->showInfoDialog();
                stepSeconds(0.6f);
                ZPModalDialog* dialog = childOfType<ZPModalDialog>(scene());
                XKLayerJson* layout = dialog ? childOfType<XKLayerJson>(dialog) : nullptr;
                if (!layout) std::_Exit(3);
                if (layout->getSubNode("likeUs")->isVisible() != c.like) std::_Exit(4);
                if (layout->getSubNode("rateUs")->isVisible() != c.rate) std::_Exit(5);
                if (c.rate) {
                    eng::Node* rate = layout->getSubNode("rateUs");
                    const eng::Size size = rate->getContentSize();
                    javaside::clearRecord();
                    // Here the tap goes in as a touch. The point is the middle of the node in its
                    // own coordinates, converted by the node itself, unlike the back button, whose
                    // position its parent converts.
                    testtouch::tap(rate->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
                    const std::string link =
                        c.rateLink ? c.rateLink : CommonTemplate::googleValue("THIS_APP_STORE_URL");
                    const std::vector<Call> rated = callsOf(23);
                    // The comma in front makes the whole link match and not just the end of a
                    // longer one. The size is tested first, so the call is read only when there is
                    // one.
                    if (rated.size() != 1 || rated[0].argument.find("," + link + ",0") == std::string::npos)
                        std::_Exit(6);
                }
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
