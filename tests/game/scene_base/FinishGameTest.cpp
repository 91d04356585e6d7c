// The end of a room game on the virtual clock: five cheers at their times and places, the finish
// music, a layout that takes no more touches, and the reward popup two seconds later above the UI
// layers with the game's hearts, amount and number; a popup that cannot be made is not shown, and
// a scene that leaves before the two seconds takes its pending popup with it.
#include "PopupFixture.h"

#include "android/JavaActions.h"

#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/PBase.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/ZPModalDialogEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// The game number is the one thing a test adds to the room scene. The popup test later expects
// this same kP001Lobby in the reward popup, so the two must change together.
class FinishScene : public PBase {
  public:
    GameNumber getGameNumber() override { return kP001Lobby; }
};

// Searches depth first and returns the first match: each child is tested before its own subtree,
// and the start node itself is not tested. The result is null when nothing below is a T, which the
// tests use to prove that no popup exists.
template <class T> T* findBelow(eng::Node* node) {
    for (eng::Node* child : node->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* t = findBelow<T>(child)) return t;
    }
    return nullptr;
}

class FinishGame : public PopupFixture {
  protected:
    // The steps depend on each other: the layout override must stand before initSceneJson reads
    // that name, and the scene is loaded before it goes on stage. A failed ASSERT leaves SetUp
    // early with m_scene still null, and the test body is then not run.
    void SetUp() override {
        PopupFixture::SetUp();
        // A room scene asks for its banner on entry: the Java side must be up.
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        ASSERT_FALSE(testenv::openFreshSettings("finish").empty());
        XKUtils::start();
        writeParticleFile("particles/cheer1.plist");
        eng::FileUtils::getInstance()->addSearchPath(testenv::sandbox(), true);
        overrideAssets({{"game/json/finish_scene.json", layoutWith(buttonNode("play", "base/none.png", 300, 200))}});
        m_scene = static_cast<FinishScene*>(PBase::createSceneNodeOf<FinishScene>(nullptr));
        m_scene->initSceneJson("game/json/finish_scene.json");
        scene()->addChild(m_scene);
        step(1);
    }
    // The room scene leaves the stage while the base fixture is still up. m_scene is a plain
    // pointer that owns nothing, so it is not to be used after this.
    void TearDown() override {
        scene()->removeAllChildren();
        PopupFixture::TearDown();
    }

    // Positions of the cheers playing in the scene now.
    std::set<std::pair<int, int>> cheers() const {
        // Positions are cut to whole numbers so that they compare exactly. Being a set, it shows
        // two cheers at one place as one.
        std::set<std::pair<int, int>> out;
        for (eng::Node* child : m_scene->getChildren())
            if (dynamic_cast<ParticleSystemQuadEx*>(child) && child->getLocalZOrder() == 9999)
                out.insert({int(child->getPositionX()), int(child->getPositionY())});
        return out;
    }

    FinishScene* m_scene = nullptr;
};

} // namespace

TEST_F(FinishGame, CheersMusicNoTouchesThenThePopupAtTwoSeconds) {
    ASSERT_NE(m_scene->getSceneJson(), nullptr);
    // Music must really be playing first, or the later check that its id has dropped below 0 would
    // prove nothing.
    Common::sound.playBackgroundMusic("BGM:P001", -1);
    ASSERT_GE(XKUtils::getBackgroundMusicId(), 0);
    const std::vector<javaside::Call> sent = javaside::sent([&] { m_scene->finishGame(3, 12); });

    // No frame has been stepped yet, so the first cheer starts inside finishGame itself.
    EXPECT_EQ(cheers(), (std::set<std::pair<int, int>>{{900, 600}}));
    EXPECT_LT(XKUtils::getBackgroundMusicId(), 0) << "the game's music stops";
    EXPECT_TRUE(hasSound("BGM:finish"));
    EXPECT_NE(std::find(sent.begin(), sent.end(), javaside::voidCall(eng::jni::action::kHideBanner, "")), sent.end())
        << "the banner goes";
    EXPECT_FALSE(m_scene->getSceneJson()->isEnabled());
    auto* play = dynamic_cast<XKBase*>(m_scene->getSceneJson()->getSubNode("play"));
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->isEnabled()) << "the layout's own nodes take no touches either";
    EXPECT_TRUE(dynamic_cast<XKBase*>(m_scene->getTopUILayer())->isEnabled()) << "the UI layers stay";

    // Each row lists all cheers begun by that time. Rows lie about 0.05 s before and after an
    // expected start: the second cheer is missing at 0.15 and there at 0.25, which places it near
    // 0.2 s.
    const struct {
        float at;
        std::set<std::pair<int, int>> started;
    } times[] = {
        {0.15f, {{900, 600}}},
        {0.25f, {{900, 600}, {900, 150}}},
        {0.35f, {{900, 600}, {900, 150}}},
        {0.45f, {{900, 600}, {900, 150}, {450, 600}}},
        {0.75f, {{900, 600}, {900, 150}, {450, 600}}},
        {0.85f, {{900, 600}, {900, 150}, {450, 600}, {450, 150}}},
        {0.95f, {{900, 600}, {900, 150}, {450, 600}, {450, 150}}},
        {1.05f, {{900, 600}, {900, 150}, {450, 600}, {450, 150}, {681, 384}}},
    };
    float now = 0;
    // Gathers over time, so a cheer that has already finished still counts in later rows.
    std::set<std::pair<int, int>> seen = cheers();
    for (const auto& t : times) {
        SCOPED_TRACE(t.at);
        while (now < t.at) {
            step(1);
            now += 1.0f / 60;
            for (const auto& c : cheers())
                seen.insert(c);
        }
        EXPECT_EQ(seen, t.started);
    }

    // The clock stands just past 1.05 s, so this runs about 0.85 s more. The next 0.2 s crosses
    // the 2 s mark.
    stepSeconds(1.9f - now);
    EXPECT_EQ(findBelow<P034>(m_scene), nullptr) << "not before 2 s";
    stepSeconds(0.2f);
    P034* popup = findBelow<P034>(m_scene);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getHearts(), 3);
    EXPECT_EQ(popup->getAchievementAmount(), 12);
    EXPECT_EQ(popup->getGameNo(), kP001Lobby);
    ASSERT_NE(popup->getDialog(), nullptr);
    EXPECT_EQ(popup->getDialog()->getParent(), m_scene);
    EXPECT_EQ(popup->getDialog()->getLocalZOrder(), m_scene->getTopUILayer()->getLocalZOrder() + 1);
}

TEST_F(FinishGame, APopupThatCannotBeMadeIsNotShown) {
    // The JSON breaks off after its first key, so the popup's layout cannot be parsed.
    overrideAssets({{"game/json/p034_finish.json", "{ \"Content\": "}});
    m_scene->finishGame(2, 1);
    stepSeconds(2.5f);
    EXPECT_EQ(findBelow<ZPModalDialogEx>(m_scene), nullptr);
    EXPECT_NE(m_scene->getBackButton(), nullptr);
}

TEST_F(FinishGame, ASceneThatLeavesTakesItsPendingPopupWithIt) {
    // Leaving the stage drops the parent's reference, and m_scene is still searched afterwards.
    // The extra reference keeps it alive until the release at the end.
    m_scene->retain();
    m_scene->finishGame(1, 1);
    stepSeconds(0.5f);
    m_scene->removeFromParent();
    stepSeconds(2.5f);
    EXPECT_EQ(findBelow<P034>(scene()), nullptr);
    EXPECT_EQ(findBelow<P034>(m_scene), nullptr);
    m_scene->release();
}
