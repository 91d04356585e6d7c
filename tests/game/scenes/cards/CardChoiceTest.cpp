// The card choice: the wheel turning to card 1, buying with and without enough hearts, the
// buttons during turns, the recipient dialog and the way to the card making and back home.
#include "CardsFixture.h"

#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/P042.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/scenes/map_cards_title/CardLayer.h"
#include "game/scenes/map_cards_title/CardSprite.h"
#include "game/scenes/map_cards_title/P032.h"
#include "game/scenes/map_cards_title/P0321.h"
#include "game/shell/Loading.h"

using cardtest::CardsFixture;
using eng::Vec2;

namespace {

// The two enter helpers give two starting states: enterChoice returns while the wheel still turns,
// enterAtCardOne only once it has stopped. Both can return null, so a test asserts the pointer
// before using it.
class CardChoice : public CardsFixture {
  protected:
    // The hearts are stored before the scene is entered, so the counter and the price colours
    // start from the number the test asks for.
    P032* enterChoice(int hearts) {
        GameManager::getInstance()->setHeartNum(hearts);
        P032* choice = enter<P032>(kP032Card, nullptr);
        // Only one frame runs here, far less than the opening turn takes, so the caller can still
        // look at the buttons while the wheel moves.
        if (choice) step(1);
        return choice;
    }
    // Enters, lets the wheel turn to card 1 and answers the scene.
    P032* enterAtCardOne(int hearts) {
        P032* choice = enterChoice(hearts);
        if (!choice || !choice->getCardWheel()) return nullptr;
        until([&] { return !choice->getCardWheel()->isTurning(); });
        // One frame more after the wheel stops: the buttons are judged only after the scene has
        // had an update with the wheel at rest.
        step(1);
        return choice;
    }
    // A card's position is relative to the wheel, so the wheel converts it to the world point a
    // touch needs. The tag is the card's number, 1 to 8, and must belong to a child of the wheel,
    // as the result is used without a check.
    Vec2 cardAt(P032* choice, int tag) {
        CardLayer* wheel = choice->getCardWheel();
        return wheel->convertToWorldSpace(wheel->getChildByTag(tag)->getPosition());
    }
    // Looks the dialog up afresh on each call and gives null when there is none under the tag or
    // its content is not a P042. The tests use that null as proof that no question or notice is
    // open.
    P042* openPopup(P032* choice) {
        auto* dialog = dynamic_cast<ZPModalDialogEx*>(choice->getSceneJson()->getChildByTag(P042::kDialogTag));
        return dialog ? dynamic_cast<P042*>(dialog->getContentNode()) : nullptr;
    }
    // Visible alone is not enough: during a turn the unlock button is shown but not clickable. A
    // null button counts as not live.
    bool live(XKButton* b) { return b && b->isVisible() && b->isClickAble(); }
    std::string heartLabel(P032* choice) {
        eng::Label* num = choice->getHudLayout() ? choice->getHudLayout()->getSubLabel("num") : nullptr;
        // A missing layout or label gives a text no heart count can equal, so the comparison fails
        // with a readable message and no null is followed.
        return num ? num->getString() : "(none)";
    }
};

TEST_F(CardChoice, TurnsFromCardFiveToCardOneWithTheButtonDeadWhileTurning) {
    P032* choice = enterChoice(3);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getGameNumber(), kP032Card);
    EXPECT_EQ(choice->getGameName(), "P032Card");
    ASSERT_NE(choice->getSceneJson(), nullptr);
    ASSERT_NE(choice->getCardWheel(), nullptr);
    EXPECT_EQ(choice->getCardWheel()->getPosition(), choice->getSceneJson()->getSubNode("cardMidNode")->getPosition());
    // Each card shows its own picture.
    for (int n = 1; n <= 8; ++n) {
        auto* card = dynamic_cast<CardSprite*>(choice->getCardWheel()->getChildByTag(n));
        ASSERT_NE(card, nullptr) << n;
        char file[64];
        // The number is padded to two digits: n = 1 gives card01.png, n = 8 gives card08.png.
        std::snprintf(file, sizeof file, "game/p032_card/card/icon/card%02d.png", n);
        EXPECT_EQ(cardtest::findBelow<XKLayerJson>(card)->getSubSprite("card")->getSpriteFileName(), file);
    }
    // The wheel in front of the whole layout but the recipients' popup.
    for (eng::Node* other : choice->getSceneJson()->getChildren())
        if (other != choice->getCardWheel() && other->getLocalZOrder() != P032::kPopupZOrder) {
            EXPECT_LT(other->getLocalZOrder(), choice->getCardWheel()->getLocalZOrder()) << other->getName();
        }
    EXPECT_NE(choice->getBackButton(), nullptr);
    EXPECT_EQ(choice->getNextButton(), nullptr);
    // The entries are looked up by sound name; a count of 1 means the voice was started with the
    // scene.
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:card"), 1u);

    // The counter: the stored hearts, the map's own buttons hidden.
    ASSERT_NE(choice->getHudLayout(), nullptr);
    EXPECT_EQ(heartLabel(choice), "3");
    for (const char* name : {"card", "achieve", "new", "read", "newCard"})
        EXPECT_FALSE(choice->getHudLayout()->getSubNode(name)->isVisible()) << name;
    // It hangs from the top edge of the window, its heart beating.
    const float top =
        eng::Director::getInstance()->getVisibleOrigin().y + eng::Director::getInstance()->getVisibleSize().height;
    // The number's centre must lie under the window's top edge, but by less than the height of the
    // counter's layout.
    const Vec2 count = cardtest::worldCentre(choice->getHudLayout()->getSubNode("num"));
    EXPECT_LT(count.y, top);
    EXPECT_GT(count.y, top - choice->getHudLayout()->getContentSize().height);
    XKSkeletonAnimation* heart = choice->getHudLayout()->getSubSkeleton("heart");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getPlayingAnimationName(0), "aniIdle");

    // Turning: "unlock" stays on screen but takes no tap.
    EXPECT_TRUE(choice->getCardWheel()->isTurning());
    EXPECT_TRUE(choice->getUnlockButton()->isVisible());
    EXPECT_FALSE(choice->getUnlockButton()->isClickAble());
    EXPECT_FALSE(choice->getSendButton()->isVisible());
    // The touch lands on the middle of the visible button, so the missing popup shows that the tap
    // was refused, not that it went astray.
    testtouch::tap(cardtest::worldCentre(choice->getUnlockButton()));
    EXPECT_EQ(openPopup(choice), nullptr);

    // Half a turn in 1.8 s, card 1 at the front, its button alive.
    int frames = 0;
    // The limit of 300 frames, 5 s at 60 frames a second, ends the loop if the wheel never stops;
    // the time check below then fails.
    while (choice->getCardWheel()->isTurning() && frames < 300) {
        step(1);
        ++frames;
    }
    // 1.8 s is 108 frames; the tolerance lets through about 102 to 114. The frame already run by
    // enterChoice is not counted.
    EXPECT_NEAR(frames / 60.0f, 1.8f, 0.1f);
    step(1);
    ASSERT_NE(choice->getCardWheel()->getCurrentCard(), nullptr);
    EXPECT_EQ(choice->getCardWheel()->getCurrentCard()->getTag(), 1);
    EXPECT_TRUE(live(choice->getUnlockButton()));
    EXPECT_FALSE(choice->getSendButton()->isVisible());
}

TEST_F(CardChoice, BuyingWithExactlyThePriceLeavesNoHeartsAndSwapsTheButtons) {
    // Five hearts against a price of 5 is the boundary case: equality has to be enough to buy.
    P032* choice = enterAtCardOne(5);
    ASSERT_NE(choice, nullptr);
    CardSprite* card = choice->getCardWheel()->getCurrentCard();
    ASSERT_EQ(card->getTag(), 1);
    ASSERT_EQ(card->getPrice(), 5);
    // The count before the purchase is kept, so the later check asks for a rise of one and does
    // not depend on the starting value.
    const int collected = GameManager::getInstance()->getAchievement(kAchieveCollect);
    // Just enough hearts: the price in white.
    eng::Label* price = cardtest::findBelow<XKLayerJson>(card)->getSubLabel("price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "5");
    EXPECT_EQ(price->getColor(), eng::Rgb8(255, 255, 255));

    testtouch::tap(cardtest::worldCentre(choice->getUnlockButton()));
    P042* popup = openPopup(choice);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Common::sound.isPlaying("Pemmy:card")) << "the card voice gives way to the question";
    EXPECT_TRUE(Common::sound.isPlaying("Pemmy:buy"));
    EXPECT_EQ(popup->getPopupType(), kPopupTypeYesNo);
    EXPECT_EQ(popup->getLayout()->getSubLabel("textImage")->getString(),
              "Are you sure you\nwant to exchange\nyour hearts for this?");
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:buy"), 1u);
    // A second passes with the question open, so a purchase made without an answer would show in
    // the heart count.
    stepSeconds(1.0f);
    // Nothing is bought before yes.
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 5);
    testtouch::tap(cardtest::worldCentre(popup->getLayout()->getSubNode("yes")));
    EXPECT_FALSE(Common::sound.isPlaying("Pemmy:buy"));

    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 0);
    // The purchase is also written to the settings, under a key with the two-digit card number. A
    // key of the same form, set before entry, makes card 8 come up as bought in the sending test.
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBool("Card01Buy", false));
    EXPECT_EQ(GameManager::getInstance()->getAchievement(kAchieveCollect), collected + 1);
    EXPECT_TRUE(card->isUnlocked());
    EXPECT_EQ(heartLabel(choice), "0");
    EXPECT_FALSE(choice->getUnlockButton()->isVisible());
    EXPECT_TRUE(live(choice->getSendButton()));
    eng::Node* cover = cardtest::findBelow<XKLayerJson>(card)->getSubNode("coverLayer");
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->isVisible());
}

TEST_F(CardChoice, OneHeartTooFewGivesTheNoticeAndBuysNothing) {
    // Four hearts against the price of 5, the nearest case that must be refused.
    P032* choice = enterAtCardOne(4);
    ASSERT_NE(choice, nullptr);
    // One heart short: the price in red.
    eng::Label* price =
        cardtest::findBelow<XKLayerJson>(choice->getCardWheel()->getCurrentCard())->getSubLabel("price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getColor(), eng::Rgb8(255, 0, 0));
    testtouch::tap(cardtest::worldCentre(choice->getUnlockButton()));
    P042* popup = openPopup(choice);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupType(), kPopupTypeOk);
    EXPECT_EQ(popup->getLayout()->getSubLabel("textImage")->getString(),
              "Collect more loving hearts\nto unlock this card.");
    EXPECT_EQ(Common::sound.conParams.count("Pemmy:more"), 1u);
    stepSeconds(1.0f);
    // The layout holds the "yes" node for the notice too, so the test checks that it is hidden,
    // not that it is absent.
    EXPECT_FALSE(popup->getLayout()->getSubNode("yes")->isVisible());
    testtouch::tap(cardtest::worldCentre(popup->getLayout()->getSubNode("ok")));
    // The popup is given a second to close before the lookup that expects null.
    stepSeconds(1.0f);
    EXPECT_EQ(openPopup(choice), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 4);
    EXPECT_FALSE(eng::SettingsStore::getInstance()->getBool("Card01Buy", false));
    EXPECT_FALSE(choice->getCardWheel()->getCurrentCard()->isUnlocked());
    EXPECT_TRUE(live(choice->getUnlockButton()));
}

TEST_F(CardChoice, SendingCardEightToBrotherEntersTheCardMakingWith38) {
    // The flag is set before the scene is entered, and with no hearts in store card 8 can only be
    // unlocked through it.
    eng::SettingsStore::getInstance()->setBool("Card08Buy", true);
    P032* choice = enterAtCardOne(0);
    ASSERT_NE(choice, nullptr);
    // Card 1 is in front and not bought, so "send" stays hidden even though another card is
    // unlocked.
    EXPECT_FALSE(choice->getSendButton()->isVisible());

    // A tap on the card beside the front turns it to the front: card 8 is bought, "send" comes.
    testtouch::tap(cardAt(choice, 8));
    until([&] { return !choice->getCardWheel()->isTurning(); });
    step(1);
    ASSERT_EQ(choice->getCardWheel()->getCurrentCard()->getTag(), 8);
    EXPECT_TRUE(live(choice->getSendButton()));
    EXPECT_FALSE(choice->getUnlockButton()->isVisible());

    // The recipient dialog opens and closes, and opens again.
    testtouch::tap(cardtest::worldCentre(choice->getSendButton()));
    // Closing only hides this dialog: the same pointer is read after the close and again after the
    // second opening.
    ZPModalDialogEx* dialog = choice->getChoosePopup();
    ASSERT_NE(dialog, nullptr);
    stepSeconds(0.5f);
    EXPECT_TRUE(dialog->isShown());
    XKLayerJson* layout = choice->getSceneJson();
    testtouch::tap(cardtest::worldCentre(layout->getSubNode("close")));
    stepSeconds(1.0f);
    EXPECT_FALSE(dialog->isVisible());
    testtouch::tap(cardtest::worldCentre(choice->getSendButton()));
    stepSeconds(0.5f);
    ASSERT_TRUE(dialog->isShown());
    EXPECT_EQ(choice->getCardNumber(), 8);
    // In the middle of the window.
    const Vec2 middle = cardtest::worldCentre(layout->getSubNode("popup"));
    EXPECT_NEAR(middle.x, eng::Director::getInstance()->getWinSize().width / 2, 1.0f);
    EXPECT_NEAR(middle.y, eng::Director::getInstance()->getWinSize().height / 2, 1.0f);

    // The earlier taps may have left an entry for this sound; erasing it makes the count below
    // speak for the tap on "brother" alone.
    Common::sound.conParams.erase("Common:button");
    testtouch::tap(cardtest::worldCentre(layout->getSubNode("brother")));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_EQ(Loading::s_loadingType, 1); // a change with an argument takes the direct fade
    stepSeconds(1.0f);
    auto* making = cardtest::findInRunningScene<P0321>();
    ASSERT_NE(making, nullptr);
    // 38 is the recipient's 3 as the tens and card 8 as the units; the next scene must read both
    // back from the argument.
    EXPECT_EQ(making->getSceneArg(), P0321::selectionArgument(38));
    EXPECT_EQ(making->getCardNumber(), 8);
    EXPECT_EQ(making->getRecipient(), "brother");
}

TEST_F(CardChoice, SelectionCodesAndTheBackButtonToTheHouseMap) {
    // The tens name the recipient, 1 for daddy to 4 for sister, and the units are the card: mommy
    // with card 3 gives 2 * 10 + 3 = 23.
    EXPECT_EQ(P032::cardSelection("daddy", 1), 11);
    EXPECT_EQ(P032::cardSelection("mommy", 3), 23);
    EXPECT_EQ(P032::cardSelection("brother", 8), 38);
    EXPECT_EQ(P032::cardSelection("sister", 5), 45);
    // A name that is no recipient gives 0, which no real selection can equal, as the smallest is
    // 11.
    EXPECT_EQ(P032::cardSelection("close", 5), 0);

    P032* choice = enterAtCardOne(0);
    ASSERT_NE(choice, nullptr);
    testtouch::tap(cardtest::worldCentre(choice->getBackButton()));
    Loading* loading = loadingScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP031Main);
    // Going home carries no argument, so this change goes through the loading screen, unlike the
    // one to the card making.
    EXPECT_EQ(loading->getNextArg(), nullptr);
}

} // namespace
