// The title screen from the demo pack, headless on the virtual clock: what it builds for the store
// and channel the Java side reports, its opening, the start box's rules and where its buttons lead.
// A house map that does not exist yet is stood in for by a small layer registered under 18.
#include "framework/services/JavaSide.h"

#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"
#include "game/scenes/map_cards_title/P041.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/TestGameMenu.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using eng::Vec2;
using javaside::Call;

namespace {

// ---- stand-ins and look-ups ---------------------------------------------------------------------------
struct Entered {
    int number = 0;
    void* arg = nullptr;
    int made = 0;
};
Entered g_entered;

class StandIn : public XKLayer {
  public:
    static eng::Node* make(int number, void* arg) {
        StandIn* layer = eng::createAutoreleased<StandIn>([](StandIn* made) {
            made->init();
            return true;
        });
        g_entered.number = number;
        g_entered.arg = arg;
        ++g_entered.made;
        return layer;
    }
};

// Registers a stand-in under the number unless a real scene is there.
void standInFor(GameNumber number) {
    static std::vector<std::unique_ptr<PLoader>> loaders;
    if (PLoader::getLoader(number)) return;
    if (number == kP031Main)
        loaders.emplace_back(new PLoader(
            number, [](void* arg) { return StandIn::make(18, arg); }, nullptr));
}

std::vector<Call> callsOf(int action) {
    std::vector<Call> out;
    for (const Call& c : javaside::record())
        if (c.action == action) out.push_back(c);
    return out;
}

Vec2 worldOf(eng::Node* node, const Vec2& local) { return node->convertToWorldSpace(local); }
using roomtest::centreOf;
using roomtest::findInRunningScene;

class TitleScreen : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(roomtest::startGameServices("title"));
        XKUtils::setAdsDisabled(false);
        DEBUG_APP = false;
        standInFor(kP031Main);
        g_entered = Entered();
    }
    void TearDown() override {
        javaside::waitForAnswers();
        step(2);
        DEBUG_APP = false;
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        AppFixture::TearDown();
    }

    // The title on stage, as the splash shows it: made by its registration, added to a running scene.
    P041* enterTitle() {
        PLoader* loader = PLoader::getLoader(kP041Home);
        if (!loader) return nullptr;
        auto* title = dynamic_cast<P041*>(loader->getCreateSceneSelector()(nullptr));
        if (title) scene()->addChild(title);
        return title;
    }
    XKSkeletonAnimation* skeleton(P041* title, const char* name) {
        return title->getSceneJson() ? title->getSceneJson()->getSubSkeleton(name) : nullptr;
    }
    // Frames until the start box is in its idle loop (the opening is 1 s).
    void untilIdle(P041* title, int limit = 120) {
        for (int i = 0; i < limit && skeleton(title, "start")->getPlayingAnimationName(0) != "aniIdle2"; ++i)
            step(1);
    }
    // Inside "clickbox" (the start box's lower part), and inside the picture above it.
    Vec2 inClickBox(P041* title) { return worldOf(skeleton(title, "start"), Vec2(0, 80)); }
    Vec2 aboveClickBox(P041* title) { return worldOf(skeleton(title, "start"), Vec2(0, 195)); }
};

} // namespace

TEST_F(TitleScreen, BuildsFromTheDemoPackForTheDesktopStoreAndChannel) {
    // The desktop Java side answers the store "Google" and the channel "GOOGLE_PLAY".
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getGameNumber(), kP041Home);
    EXPECT_EQ(title->getGameName(), "P041Home");
    XKLayerJson* layout = title->getSceneJson();
    ASSERT_NE(layout, nullptr);
    for (const char* name : {"logo", "box1", "start"})
        EXPECT_NE(skeleton(title, name), nullptr) << name;
    ASSERT_NE(layout->getSubNode("HealthNotice"), nullptr);
    EXPECT_FALSE(layout->getSubNode("HealthNotice")->isVisible());

    // The title frame: no back button, snapshot layer, popup menu or banner placeholder.
    EXPECT_EQ(title->getBackButton(), nullptr);
    EXPECT_EQ(title->getSnapshotLayer(), nullptr);
    EXPECT_EQ(title->getPopupMenu(), nullptr);
    EXPECT_EQ(title->getAdBanner(), nullptr);

    ZPToolbar* bar = title->getToolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), title);
    EXPECT_EQ(bar->getLocalZOrder(), P041::kToolbarZOrder);
    const eng::Rect visible(eng::Director::getInstance()->getVisibleOrigin(),
                            eng::Director::getInstance()->getVisibleSize());
    struct Expect {
        int tag;
        Vec2 position;
        Vec2 anchor;
    };
    const Vec2 o = visible.origin;
    const float maxX = visible.getMaxX(), maxY = visible.getMaxY();
    for (const Expect& e :
         {Expect{131, {o.x + 20, maxY - 20}, {0, 1}}, Expect{126, {o.x + 20, o.y + 20}, {0, 0}},
          Expect{3102, {maxX - 115, o.y + 25}, {1, 0}}, Expect{115, {maxX - 180, maxY - 130}, {0, 0.5f}}}) {
        SCOPED_TRACE(e.tag);
        XKButton* button = bar->getButtonByTag(e.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), e.position);
        EXPECT_EQ(button->getAnchorPoint(), e.anchor);
    }
    // No privacy button on this channel, and no extra channel button anywhere.
    EXPECT_EQ(bar->getButtonByTag(132), nullptr);
    for (eng::Node* child : title->getChildren())
        if (auto* sprite = dynamic_cast<XKSprite*>(child)) {
            EXPECT_NE(sprite->getSpriteFileName(), "button/more.png");
        }
}

// The scene may come on stage after the frame's step (a scene change without a transition): the
// logo and boxes already stand in their opening's first pose then, not at full size.
TEST_F(TitleScreen, FirstFrameShowsTheStartOfTheOpening) {
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    std::vector<float> first;
    for (const char* name : {"logo", "box1", "start"})
        first.push_back(skeleton(title, name)->getBoundingBox().size.width);
    untilIdle(title);
    step(30);
    int i = 0;
    for (const char* name : {"logo", "box1", "start"}) {
        const float grown = skeleton(title, name)->getBoundingBox().size.width;
        EXPECT_LT(first[i++], grown * 0.95f) << name << " is drawn at full size before its opening";
    }
}

TEST_F(TitleScreen, OpeningGreetsOnceThenLoopsTheBoxes) {
    javaside::clearRecord();
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    // The more-games button of the Java side, the music and both greetings at the end of the entry.
    const std::vector<Call> more = callsOf(19);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more[0].argument.find("-1,-1,"), std::string::npos) << more[0].argument;
    EXPECT_NE(more[0].argument.find(",1,"), std::string::npos) << more[0].argument;
    EXPECT_NE(more[0].argument.find("market://search?q="), std::string::npos) << more[0].argument;
    EXPECT_NE(more[0].argument.find("&c=apps"), std::string::npos) << more[0].argument;
    // "Homepage:gift" is no row of the sound table: it plays nothing; the title greeting plays.
    EXPECT_EQ(Common::sound.conParams.count("Homepage:gift"), 0u);
    ASSERT_EQ(Common::sound.conParams.count("Homepage:title"), 1u);
    EXPECT_GE(Common::sound.conParams["Homepage:title"].effectId, 0);
    EXPECT_NE(XKUtils::s_currentBGMusic, "");

    EXPECT_EQ(skeleton(title, "logo")->getPlayingAnimationName(0), "aniIdle");
    EXPECT_EQ(skeleton(title, "box1")->getPlayingAnimationName(0), "aniIdle");
    EXPECT_EQ(skeleton(title, "start")->getPlayingAnimationName(0), "aniIdle");
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:intro"), 0u);

    stepSeconds(1.1f);
    EXPECT_EQ(skeleton(title, "box1")->getPlayingAnimationName(0), "aniIdle2");
    EXPECT_EQ(skeleton(title, "start")->getPlayingAnimationName(0), "aniIdle2");
    EXPECT_EQ(skeleton(title, "logo")->getAnimationName(0), "aniIdle");
    ASSERT_EQ(Common::sound.conParams.count("Pemmy:intro"), 1u);
    const int voice = Common::sound.conParams["Pemmy:intro"].effectId;

    // Three more loops of "aniIdle2": the voice is not played again.
    stepSeconds(4.6f);
    EXPECT_EQ(skeleton(title, "start")->getPlayingAnimationName(0), "aniIdle2");
    EXPECT_EQ(Common::sound.conParams["Pemmy:intro"].effectId, voice);

    // Leaving the stage hides the more-games button.
    javaside::clearRecord();
    title->removeFromParent();
    EXPECT_EQ(callsOf(20).size(), 1u);
}

TEST_F(TitleScreen, StartBoxGoesToTheHouseMapOnceOnlyFromTheIdleLoopAndInsideItsBox) {
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    // During the opening: nothing, and the debounce is not used up.
    stepSeconds(0.8f);
    ASSERT_EQ(skeleton(title, "start")->getPlayingAnimationName(0), "aniIdle");
    testtouch::tap(inClickBox(title));
    EXPECT_EQ(g_entered.made, 0);
    untilIdle(title);
    ASSERT_EQ(skeleton(title, "start")->getPlayingAnimationName(0), "aniIdle2");

    // In the picture but above the hit area: nothing.
    testtouch::tap(aboveClickBox(title));
    EXPECT_EQ(g_entered.made, 0);

    // Within 500 ms of the early tap, in the box: the house map by the direct fade, argument 1.
    javaside::clearRecord();
    testtouch::tap(inClickBox(title));
    ASSERT_EQ(g_entered.made, 1);
    EXPECT_EQ(g_entered.number, 18);
    EXPECT_EQ(g_entered.arg, P041::houseMapArgument());
    EXPECT_EQ(*static_cast<int*>(g_entered.arg), 1);
    EXPECT_EQ(Loading::s_loadingType, 1);
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    // The desktop store is not "GOOGLE_PLAY": the play ad is asked for, and on the first play skipped.
    EXPECT_FALSE(eng::SettingsStore::getInstance()->getBool("isFirstPlay", true));
    EXPECT_TRUE(callsOf(31).empty());

    // A second tap within 500 ms, during the fade: no second change.
    step(5);
    testtouch::tap(inClickBox(title));
    EXPECT_EQ(g_entered.made, 1);
    // Nor one after 500 ms while the fade still runs.
    step(30);
    testtouch::tap(inClickBox(title));
    EXPECT_EQ(g_entered.made, 1);
}

TEST_F(TitleScreen, LaterPlaysAskForThePlayButtonAd) {
    eng::SettingsStore::getInstance()->setBool("isFirstPlay", false);
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    untilIdle(title);
    javaside::clearRecord();
    testtouch::tap(inClickBox(title));
    ASSERT_EQ(g_entered.made, 1);
    const std::vector<Call> ads = callsOf(31);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].argument, "1");
}

TEST_F(TitleScreen, ParentButtonsLeadToTheirDialogsAndPages) {
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    ZPToolbar* bar = title->getToolbar();
    ASSERT_NE(bar, nullptr);

    // The age badge takes no clicks.
    javaside::clearRecord();
    testtouch::tap(centreOf(bar->getButtonByTag(115)));
    EXPECT_TRUE(javaside::record().empty());
    EXPECT_EQ(findInRunningScene<ZPModalDialog>(), nullptr);

    // For parents, shipped build: the Java side's dialog with the app id and the page, and the sound.
    testtouch::tap(centreOf(bar->getButtonByTag(131)));
    const std::vector<Call> parents = callsOf(63);
    ASSERT_EQ(parents.size(), 1u);
    const std::string& arg = parents[0].argument;
    const size_t bar1 = arg.find('|');
    ASSERT_NE(bar1, std::string::npos) << arg;
    EXPECT_GT(bar1, 0u) << arg;
    EXPECT_EQ(arg.substr(arg.size() - std::string("/for_parents.html").size()), "/for_parents.html");
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_EQ(findInRunningScene<ZPModalDialog>(), nullptr);

    // Information: the info dialog over the scene.
    step(40);
    testtouch::tap(centreOf(bar->getButtonByTag(126)));
    ZPModalDialog* info = findInRunningScene<ZPModalDialog>();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(dynamic_cast<XKLayerJson*>(info->getContentNode()), nullptr);
    EXPECT_EQ(Common::sound.conParams.count("Common:popup"), 1u);

    // The hardware back key of the title goes to the Java side (action 16).
    info->removeFromParent();
    step(60);
    javaside::clearRecord();
    testtouch::backKey();
    step(1);
    EXPECT_EQ(callsOf(16).size(), 1u);
}

TEST_F(TitleScreen, DeveloperBuildOpensTheDeveloperMenuFromTheParentsButton) {
    DEBUG_APP = true;
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    javaside::clearRecord();
    testtouch::tap(centreOf(title->getToolbar()->getButtonByTag(131)));
    EXPECT_TRUE(callsOf(63).empty());
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    ZPModalDialog* dialog = findInRunningScene<ZPModalDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<TestGameMenu*>(dialog->getContentNode()), nullptr);
}

// ---- stores and channels -------------------------------------------------------------------------------
// The store and the channel are asked of the Java side once per process, so each case runs in a
// fresh child process of this test binary.
namespace {
struct ChannelCase {
    const char* store;
    const char* channel;
    bool forParents, info, privacy, more, notice;
};
const ChannelCase kChannelCases[] = {
    {"Google", "AUDIT", false, false, true, false, true},
    {"China_Telecom", "OTHER", false, false, true, false, false},
    {"Huawei_Store", "HUAWEI_GAME", true, false, true, false, false},
    {"Other", "OPPO", true, true, true, true, false},
    {"Other", "iOS", true, true, false, false, false},
    {"Other", "AMAZON", true, true, false, false, false},
    {"Other", "CAFE_BAZAAR", true, true, false, false, false},
};
} // namespace

TEST_F(TitleScreen, ButtonsFollowTheStoreAndTheChannel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(std::string(c.store) + " / " + c.channel);
        EXPECT_EXIT(
            {
                javaside::setAnswer(action::kStoreName, c.store);
                javaside::setAnswer(action::kChannel, c.channel);
                std::string wrong;
                P041* title = enterTitle();
                if (!title || !title->getToolbar()) std::_Exit(2);
                ZPToolbar* bar = title->getToolbar();
                auto check = [&wrong](const char* what, bool got, bool want) {
                    if (got != want) wrong += std::string(what) + (want ? " missing; " : " unexpected; ");
                };
                check("for parents", bar->getButtonByTag(131) != nullptr, c.forParents);
                check("info", bar->getButtonByTag(126) != nullptr, c.info);
                check("privacy", bar->getButtonByTag(132) != nullptr, c.privacy);
                check("music", bar->getButtonByTag(3102) != nullptr, true);
                check("age", bar->getButtonByTag(115) != nullptr, true);
                XKSprite* more = nullptr;
                for (eng::Node* child : title->getChildren())
                    if (auto* s = dynamic_cast<XKSprite*>(child); s && s->getSpriteFileName() == "button/more.png")
                        more = s;
                check("more", more != nullptr, c.more);
                eng::Node* notice = title->getSceneJson()->getSubNode("HealthNotice");
                check("notice shown", notice && notice->isVisible(), c.notice);
                if (c.notice && notice) {
                    check("notice in the layout", notice->getParent() == title->getSceneJson(), true);
                    bool onTop = true;
                    for (eng::Node* other : title->getSceneJson()->getChildren())
                        onTop = onTop && (other == notice || other->getLocalZOrder() < notice->getLocalZOrder());
                    check("notice on top", onTop, true);
                }
                if (XKButton* privacy = bar->getButtonByTag(132)) {
                    check("privacy scale", privacy->getScale() == 0.8f, true);
                    javaside::clearRecord();
                    testtouch::tap(centreOf(privacy));
                    const std::vector<Call> url = callsOf(1);
                    check("privacy page",
                          url.size() == 1 && url[0].argument.find("/privacy_policy_zh.html|||1") != std::string::npos,
                          true);
                }
                if (more) {
                    check("more place", more->getPosition() == Vec2(100, 384), true);
                    javaside::clearRecord();
                    testtouch::tap(centreOf(more));
                    check("more action", callsOf(7000).size() == 1, true);
                }
                std::fprintf(stderr, "%s\n", wrong.c_str());
                std::_Exit(wrong.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The store "GOOGLE_PLAY" asks for no play ad; a small screen moves the music button inwards.
TEST_F(TitleScreen, GooglePlayStoreOnASmallScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            javaside::setAnswer(action::kStoreName, "GOOGLE_PLAY");
            javaside::setAnswer(action::kDeviceType, "iPhone8,1");
            std::string wrong;
            P041* title = enterTitle();
            if (!title || !title->getToolbar()) std::_Exit(2);
            const eng::Vec2 o = eng::Director::getInstance()->getVisibleOrigin();
            const float maxX = o.x + eng::Director::getInstance()->getVisibleSize().width;
            XKButton* music = title->getToolbar()->getButtonByTag(3102);
            if (!music || music->getPosition() != Vec2(maxX - 160, o.y + 20)) wrong += "music place; ";
            step(1);
            untilIdle(title);
            javaside::clearRecord();
            testtouch::tap(inClickBox(title));
            if (g_entered.made != 1) wrong += "no house map; ";
            if (!eng::SettingsStore::getInstance()->getBool("isFirstPlay", true)) wrong += "play ad asked for; ";
            if (!callsOf(31).empty()) wrong += "ad shown; ";
            std::fprintf(stderr, "%s\n", wrong.c_str());
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The files of the road from launch to the title that the title itself does not build: the two
// loading screens with their health notice, and the information dialog with its four buttons.
TEST_F(TitleScreen, DemoPackHoldsTheLoadingScreensAndTheInfoDialog) {
    for (const char* file : {"game/json/p044_loading1.json", "game/json/p045_loading2.json"}) {
        SCOPED_TRACE(file);
        eng::RefPtr<XKLayerJson> layout(XKLayerJson::create(file));
        ASSERT_NE(layout.get(), nullptr);
        EXPECT_NE(layout->getSubNode("HealthNotice"), nullptr);
    }
    eng::RefPtr<XKLayerJson> info(XKLayerJson::create("infoDialog/infoDialog.json"));
    ASSERT_NE(info.get(), nullptr);
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"}) {
        XKSprite* button = info->getSubSprite(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GT(button->getContentSize().width, 0) << name;
    }

    // The loading screen the house map is reached through shows its layout without the notice.
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    Loading* loading = Loading::gotoScene(kP031Main, nullptr);
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->getLayout(), nullptr);
    ASSERT_NE(loading->getLayout()->getSubNode("HealthNotice"), nullptr);
    EXPECT_FALSE(loading->getLayout()->getSubNode("HealthNotice")->isVisible());
    stepSeconds(2.0f);
}
// The toolbar over the title: the music button shows the music's state, and a tap on it turns the
// music and its picture off and on again.
TEST_F(TitleScreen, TheMusicButtonShowsTheMusicStateAboveTheLayout) {
    const bool mutedBefore = XKUtils::getIsBGMusicMute();
    if (mutedBefore) XKUtils::setIsBGMusicMute(false);
    P041* title = enterTitle();
    ASSERT_NE(title, nullptr);
    step(1);
    XKButton* music = title->getToolbar()->getButtonByTag(P041::kTagMusic);
    ASSERT_NE(music, nullptr);
    eng::Node* root = eng::Director::getInstance()->getRunningScene();
    // The picture's middle (its anchor is the lower right corner), drawn with the whole scene.
    const Vec2 middle = centreOf(music);
    const eng::Rgba8 on(0x30, 0xc0, 0x30, 0xff), off(0x80, 0x80, 0x80, 0xff);
    const Vec2 beside = middle + Vec2(0, 30); // inside the disc, away from its label
    EXPECT_TRUE(colorNear(GLFixture::drawnPixel(root, beside), on, 3)) << GLFixture::drawnPixel(root, beside);
    testtouch::tap(middle);
    EXPECT_TRUE(XKUtils::getIsBGMusicMute());
    EXPECT_TRUE(colorNear(GLFixture::drawnPixel(root, beside), off, 3)) << GLFixture::drawnPixel(root, beside);
    testtouch::tap(middle);
    EXPECT_FALSE(XKUtils::getIsBGMusicMute());
    EXPECT_TRUE(colorNear(GLFixture::drawnPixel(root, beside), on, 3)) << GLFixture::drawnPixel(root, beside);
    XKUtils::setIsBGMusicMute(mutedBefore);

    // The age badge beside it is a picture only: a touch neither presses it nor plays a sound.
    XKButton* age = title->getToolbar()->getButtonByTag(P041::kTagAge);
    ASSERT_NE(age, nullptr);
    const float scale = age->getScale();
    Common::sound.conParams.clear();
    testtouch::down(centreOf(age));
    EXPECT_FLOAT_EQ(age->getScale(), scale);
    testtouch::up(centreOf(age));
    EXPECT_TRUE(Common::sound.conParams.empty());
}
