// The app fixture with both sides of the Java bridge as a fresh process has them: the desktop Java
// side at its defaults with an empty record, and on the native side the answer handler installed,
// no callback pending, no undelivered answer, ads allowed and the interstitial pacing at zero.
#pragma once

#include "JavaSide.h"

#include "framework/services/XKUtils.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

class JavaBridgeFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(javaside::reset());
        XKUtils::installAnswerHandler();
        XKUtils::clearActionCallback();
        XKUtils::s_undelivered.clear();
        XKUtils::setAdsDisabled(false);
        XKUtils::s_interstitialCount = 0;
    }
    void TearDown() override {
        XKUtils::clearActionCallback();
        XKUtils::setAdsDisabled(false);
        AppFixture::TearDown();
    }

    // Lets the answers the Java side sends from its own threads arrive, then handles them in frames,
    // so the next test starts with none in flight.
    void settleJavaAnswers() {
        javaside::waitForAnswers();
        step(20);
    }
};
