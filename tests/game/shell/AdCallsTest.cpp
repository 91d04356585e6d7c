// The ad calls of Common as the desktop Java side records them, with ads on and off.
#include "framework/services/JavaBridgeFixture.h"
#include "framework/services/JavaSide.h"

#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/tables/CommonTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using javaside::Call;
using javaside::sent;
using javaside::stringCall;
using javaside::voidCall;

namespace {

class AdCalls : public JavaBridgeFixture {
  protected:
    void SetUp() override {
        JavaBridgeFixture::SetUp();
        if (HasFatalFailure()) return;
        XKUtils::start(); // once per process; banners refuse to go out before it
        eng::SettingsStore::getInstance()->deleteKey("isFirstPlay");
        m_unit = CommonTemplate::googleValue("GOOGLE_ADS_ID");
        ASSERT_FALSE(m_unit.empty());
    }
    void TearDown() override {
        settleJavaAnswers(); // full-screen ads answer from another thread
        JavaBridgeFixture::TearDown();
    }

    std::string m_unit;
};

} // namespace

TEST_F(AdCalls, BannerAtTheTopOrTheBottomWithTheStoreAdUnit) {
    EXPECT_EQ(sent(Common::showAds),
              std::vector<Call>{voidCall(action::kShowBanner, "5,-2,-1,0,0," + m_unit + ",0,0")});
    EXPECT_EQ(sent(Common::showAdsBottom),
              std::vector<Call>{voidCall(action::kShowBanner, "5,-2,-2,0,0," + m_unit + ",0,0")});
    EXPECT_EQ(XKUtils::getAdsLastPosY(), -2);
}

TEST_F(AdCalls, BannerSizeIsAskedForTheBannerKindInDesignUnits) {
    // A frame of twice the design size: pixels halve into design units.
    view()->setFrameSize(2 * kDesignWidth, 2 * kDesignHeight);
    view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    // The desktop's banner is 640 x 100 pixels.
    eng::Size size;
    EXPECT_EQ(sent([&] { size = Common::getAdsSize(); }), std::vector<Call>{stringCall(action::kBannerSize, "5")});
    EXPECT_FLOAT_EQ(size.width, 320.0f);
    EXPECT_FLOAT_EQ(size.height, 50.0f);
}

TEST_F(AdCalls, FullScreenAdOnEveryCallAtItsPlacement) {
    const std::vector<Call> calls = sent([] {
        Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(3), false, false);
        Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(3), false, false);
        Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(0), true, false);
    });
    EXPECT_EQ(calls, (std::vector<Call>{voidCall(action::kFullScreenAdAt, "3"), voidCall(action::kFullScreenAdAt, "3"),
                                        voidCall(action::kFullScreenAdAt, "0")}));
}

// The only test of this process that taps the play button: its debounce key starts unused.
TEST_F(AdCalls, PlayButtonSkipsTheFirstPlayAndIsDebounced) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // The first play after installation: no ad, and the flag is cleared.
    EXPECT_TRUE(sent([] { Common::showChartBoostOnPlayButton(true); }).empty());
    EXPECT_FALSE(store->getBool("isFirstPlay", true));
    // A second tap within 3000 ms is dropped.
    stepSeconds(2.0f);
    EXPECT_TRUE(sent([] { Common::showChartBoostOnPlayButton(true); }).empty());
    // Later taps ask at placement 1.
    stepSeconds(1.5f);
    EXPECT_EQ(sent([] { Common::showChartBoostOnPlayButton(true); }),
              std::vector<Call>{voidCall(action::kFullScreenAdAt, "1")});
    settleJavaAnswers();
    stepSeconds(3.1f);
    EXPECT_EQ(sent([] { Common::showChartBoostOnPlayButton(true); }),
              std::vector<Call>{voidCall(action::kFullScreenAdAt, "1")});
}

TEST_F(AdCalls, NothingGoesOutWhenAdsAreOffExceptTheSizeQuestion) {
    eng::SettingsStore::getInstance()->setBool("isFirstPlay", false);
    XKUtils::setAdsDisabled(true);
    const std::vector<Call> calls = sent([] {
        Common::showAds();
        Common::showAdsBottom();
        Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(3), false, false);
        Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(0), true, false);
        Common::showChartBoostOnPlayButton(true);
        Common::getAdsSize();
    });
    EXPECT_EQ(calls, std::vector<Call>{stringCall(action::kBannerSize, "5")});
}
