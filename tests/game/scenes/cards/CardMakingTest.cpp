// The card making: the chosen card and greeting, stickers pulled out of the bar and dropped on or
// off the card, a pencil stroke and the eraser read back from the canvas, the three sending
// buttons against the Java side's record and their files, the envelope and the way home.
#include "CardsFixture.h"

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPen.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scenes/map_cards_title/P0321.h"
#include "game/shell/tables/CommonTemplate.h"
#include "support/AssetOverrides.h"
#include "support/GLFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <functional>

using cardtest::callsOf;
using cardtest::CardsFixture;
using cardtest::worldCentre;
using eng::Rgba8;
using eng::Vec2;

namespace {

// Takes the card making through its stages by touch: stickers, pencil and eraser, sending, then
// the envelope. enterStickers, toPencils and toSending have to run in that order, since each waits
// for the state that the next tap needs, and they answer null or false on a timeout so that a test
// stops at its assert. Touch points are worked out in world space once things are at rest, because
// panels and buttons slide between the stages. Results are read from the scene's getters, from
// pixels on screen, from the canvas image and from the recorded calls to the Java side.
bool near(const Rgba8& a, const Rgba8& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// The demo card layout with the pencils one level deeper: inside a box node of the "pencil" panel.
std::string layoutWithNestedPencils() {
    rapidjson::Document doc;
    doc.Parse(eng::FileUtils::getInstance()->getStringFromFile(P0321::kLayoutFile).c_str());
    auto& alloc = doc.GetAllocator();
    std::function<bool(rapidjson::Value&)> nest = [&](rapidjson::Value& n) {
        if (!n.HasMember("Children")) return false;
        if (n.HasMember("Name") && std::string(n["Name"].GetString()) == "pencil") {
            rapidjson::Value box(rapidjson::kObjectType);
            box.AddMember("ctype", "SingleNodeObjectData", alloc);
            box.AddMember("Name", "pencilBox", alloc);
            box.AddMember("Children", n["Children"], alloc); // moves them
            n["Children"].SetArray();
            n["Children"].PushBack(box, alloc);
            return true;
        }
        for (auto& child : n["Children"].GetArray())
            if (nest(child)) return true;
        return false;
    };
    if (!nest(doc["Content"]["Content"]["ObjectData"])) return std::string();
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

class CardMaking : public CardsFixture {
  protected:
    P0321* enterMaking(int selection) {
        P0321* making = enter<P0321>(kP032Send, P0321::selectionArgument(selection));
        if (making) step(1);
        return making;
    }
    XKButton* next(P0321* m) { return m->getNextButton(); }
    bool nextLive(P0321* m) { return next(m) && next(m)->isVisible() && next(m)->isEnabled(); }
    // Enters and waits until the sticker bar has scrolled to its start and takes touches.
    P0321* enterStickers(int selection) {
        P0321* m = enterMaking(selection);
        if (!m || !m->getDecoScroll()) return nullptr;
        if (!until([&] { return nextLive(m) && !m->getDecoScroll()->isScrollPaused(); })) return nullptr;
        stepSeconds(0.6f); // the next button has dropped in
        return m;
    }
    eng::Node* sticker(P0321* m, int n) { return m->getSceneJson()->getSubNode("deco" + std::to_string(n)); }
    // Pulls the sticker 12 points to the left out of the bar, holds while it jumps to the finger,
    // carries it to `to` and lets go.
    void pullSticker(eng::Node* s, const Vec2& to, const std::function<void()>& beforeRelease = {}) {
        const Vec2 from = worldCentre(s);
        testtouch::down(from);
        testtouch::stepFrame();
        for (int i = 1; i <= 3; ++i) {
            testtouch::move(from - Vec2(4.0f * i, 0));
            testtouch::stepFrame();
        }
        testtouch::stepFrame(8);
        const Vec2 start = from - Vec2(12, 0);
        for (int i = 1; i <= 12; ++i) {
            testtouch::move(start + (to - start) * (i / 12.0f));
            testtouch::stepFrame();
        }
        if (beforeRelease) beforeRelease();
        testtouch::up(to);
        testtouch::stepFrame();
    }
    // A placed sticker first jumps to the finger (0.1 s), then follows it.
    void holdAndDrag(const Vec2& from, const Vec2& to) {
        testtouch::down(from);
        testtouch::stepFrame(8);
        for (int i = 1; i <= 8; ++i) {
            testtouch::move(from + (to - from) * (i / 8.0f));
            testtouch::stepFrame();
        }
        testtouch::up(to);
        testtouch::stepFrame();
    }
    // The stickers on the card: the card layer's children at the stickers' z-order.
    std::vector<XKSprite*> placed(P0321* m) {
        std::vector<XKSprite*> out;
        for (eng::Node* child : m->getCardLayer()->getChildren())
            if (auto* s = dynamic_cast<XKSprite*>(child); s && child->getLocalZOrder() == P0321::kStickerZOrder)
                out.push_back(s);
        return out;
    }
    void tapNext(P0321* m) {
        stepSeconds(0.6f);
        testtouch::tap(worldCentre(next(m)));
    }
    // From the stickers to the pencils, pencil 1 chosen.
    bool toPencils(P0321* m) {
        tapNext(m);
        return until([&] { return m->getCurrentPencil() == 1 && nextLive(m); });
    }
    bool toSending(P0321* m) {
        tapNext(m);
        return until([&] { return m->getMakeStep() == 2 && nextLive(m); }) &&
               until([&] { return m->getButtonLayer()->getPosition() == m->getButtonLayer()->getSavedPosition(); });
    }
    eng::Node* sendButton(P0321* m, const char* name) { return m->getSceneJson()->getSubNode(name); }
    Rgba8 canvasPixelAtCentre(P0321* m) {
        XKCanvas* c = m->getCanvas();
        const eng::Size s = c->getCanvasSize();
        eng::RefPtr<eng::Image> image(eng::Image::create());
        Rgba8 px;
        if (!image->initWithSize(int(s.width), int(s.height))) return px;
        c->readCanvasImage(image.get());
        image->getPixel(int(s.width / 2), int(s.height / 2), &px);
        return px;
    }
    void strokeAcrossCanvas(P0321* m) {
        const Vec2 centre = worldCentre(m->getCanvas());
        testtouch::drag(centre - Vec2(120, 0), centre + Vec2(120, 0), 12);
        step(1);
    }
};

// Pencils nested deeper than the panel's own children are still chosen: the first on arrival (drawing
// on), and a tapped one sends the one chosen before back to its place.
TEST_F(CardMaking, PencilsNestedDeeperInTheirPanelAreChosen) {
    const std::string nested = layoutWithNestedPencils();
    ASSERT_FALSE(nested.empty());
    testenv::AssetOverrides assets;
    assets.put({{P0321::kLayoutFile, nested}});
    P0321* m = enterStickers(0);
    ASSERT_NE(m, nullptr);
    eng::Node* pencil1 = m->getSceneJson()->getSubNode("pencil1");
    ASSERT_NE(pencil1, nullptr);
    ASSERT_NE(pencil1->getParent(), m->getPencilLayer()) << "the layout nests them";
    ASSERT_TRUE(toPencils(m));
    EXPECT_TRUE(m->getCanvas()->isTouchDrawEnabled());
    stepSeconds(0.5f);
    EXPECT_EQ(pencil1->getPosition(), dynamic_cast<XKBase*>(pencil1)->getSavedPosition() - Vec2(50, 0));
    testtouch::tap(worldCentre(m->getSceneJson()->getSubNode("pencil4")));
    EXPECT_EQ(m->getCurrentPencil(), 4);
    stepSeconds(0.5f);
    EXPECT_EQ(pencil1->getPosition(), dynamic_cast<XKBase*>(pencil1)->getSavedPosition()) << "back in the panel";
}

TEST_F(CardMaking, TheSelectionChoosesTheCardAndTheGreeting) {
    struct Case {
        int selection;
        int card;
        const char* recipient;
        int tag; // of the greeting place, from the layout
    };
    // The tens choose the recipient and the units the card: 23 is mommy with card 3. The 0 case
    // shows the fallback to daddy and card 1. The tag depends on the card's layout as well as the
    // recipient, as daddy has tag 1 on card 1 and tag 2 on card 2.
    for (const Case& c :
         {Case{23, 3, "mommy", 1}, Case{0, 1, "daddy", 1}, Case{48, 8, "sister", 2}, Case{12, 2, "daddy", 2}}) {
        SCOPED_TRACE(c.selection);
        P0321* m = enterMaking(c.selection);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getGameNumber(), kP032Send);
        EXPECT_EQ(m->getCardNumber(), c.card);
        EXPECT_EQ(m->getRecipient(), c.recipient);
        XKLayerJson* layout = m->getSceneJson();
        ASSERT_NE(layout, nullptr);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(layout->getSubNode("card" + std::to_string(n))->isVisible(), n == c.card) << n;
        // Only the chosen card's node becomes the card layer; the checks below go through it, so a
        // wrong one ends the test here.
        ASSERT_EQ(m->getCardLayer(), layout->getSubNode("card" + std::to_string(c.card)));
        char file[64];
        std::snprintf(file, sizeof file, "game/p032_card/card/item/card%02d.png", c.card);
        EXPECT_EQ(m->getCardPicture()->getSpriteFileName(), file);
        EXPECT_EQ(m->getCardLayer()->getChildByName(c.recipient)->getTag(), c.tag);
        // The tag picks between pictures of the same greeting: selection 48 finds tag 2 at sister
        // and so expects sister2.png.
        const std::string greeting =
            "game/p032_card/make/word/" + std::string(c.recipient) + std::to_string(c.tag) + ".png";
        bool found = false;
        for (eng::Node* child : m->getCardLayer()->getChildren())
            if (auto* s = dynamic_cast<XKSprite*>(child)) found = found || s->getSpriteFileName() == greeting;
        EXPECT_TRUE(found) << greeting;
        // The card starts 700 points down and the panels 300 points right of home.
        EXPECT_EQ(m->getCardLayer()->getPositionY(), m->getCardLayer()->getSavedPosition().y - 700);
        for (XKLayer* panel : {m->getDecoLayer(), m->getPencilLayer(), m->getButtonLayer()})
            EXPECT_EQ(panel->getPositionX(), panel->getSavedPosition().x + 300);
        EXPECT_FALSE(m->getLetter()->isVisible());
        EXPECT_FALSE(m->getLetterFront()->isVisible());
        // Removed before the next case, so that the scenes of the four cases do not run on top of
        // each other.
        m->removeFromParent();
    }
}

TEST_F(CardMaking, AStickerPulledOutOfTheBarStaysOnTheCardAndShowsThere) {
    P0321* m = enterMaking(23);
    ASSERT_NE(m, nullptr);
    // While the card rises and the bar scrolls, next is off and the bar refuses stickers.
    EXPECT_FALSE(nextLive(m));
    EXPECT_TRUE(m->getDecoScroll()->isScrollPaused());
    stepSeconds(0.5f);
    ASSERT_TRUE(m->getDecoScroll()->isScrollPaused());
    pullSticker(sticker(m, 1), worldCentre(m->getCardPicture()));
    EXPECT_TRUE(placed(m).empty());
    ASSERT_TRUE(until([&] { return nextLive(m) && !m->getDecoScroll()->isScrollPaused(); }));
    EXPECT_EQ(m->getCardLayer()->getPosition(), m->getCardLayer()->getSavedPosition());
    EXPECT_EQ(m->getDecoLayer()->getPosition(), m->getDecoLayer()->getSavedPosition());
    EXPECT_EQ(m->getDecoScroll()->getPosition(), m->getDecoScroll()->getFirstPagePosition());
    stepSeconds(0.6f);

    eng::Node* deco1 = sticker(m, 1);
    const Vec2 home = deco1->getPosition();
    const Vec2 onCard = worldCentre(m->getCardPicture()) + Vec2(-150, 60);
    const float saved = XKBase::convertToXKBase(deco1)->getSavedScale();
    // Carried: the bar sticker is grown a little and hidden, its copy on the card shows, the bar
    // takes no touch.
    pullSticker(deco1, onCard, [&] {
        EXPECT_NEAR(deco1->getScale(), 1.05f * saved, 1e-4f);
        EXPECT_FALSE(deco1->isVisible());
        ASSERT_EQ(placed(m).size(), 1u);
        EXPECT_TRUE(placed(m)[0]->isVisible());
        EXPECT_FALSE(m->getDecoScroll()->isEnabled());
    });
    ASSERT_EQ(m->getPlacedCount(), 1);
    std::vector<XKSprite*> stuck = placed(m);
    ASSERT_EQ(stuck.size(), 1u);
    const Vec2 at = m->getCardLayer()->convertToWorldSpace(stuck[0]->getPosition());
    EXPECT_NEAR(at.x, onCard.x, 2);
    EXPECT_NEAR(at.y, onCard.y, 2);
    EXPECT_EQ(stuck[0]->getScale(), 1.0f);
    EXPECT_EQ(stuck[0]->getFollowingNode(), nullptr);
    EXPECT_TRUE(stuck[0]->isEnabled());
    // The bar sticker is home again and pops back in; the bar takes touches again.
    EXPECT_EQ(deco1->getPosition(), home);
    stepSeconds(0.6f);
    EXPECT_TRUE(deco1->isVisible());
    EXPECT_FALSE(m->getDecoScroll()->isScrollPaused());
    EXPECT_TRUE(nextLive(m));

    // On screen: the sticker's colour over card 3's picture, the picture's beside it.
    drawFrame();
    const Vec2 inSticker = at + Vec2(0, 25); // beside the number written across its middle
    EXPECT_TRUE(near(GLFixture::readPixel(int(inSticker.x), int(inSticker.y)), Rgba8(0xff, 0xd7, 0x00, 0xff), 3))
        << GLFixture::readPixel(int(inSticker.x), int(inSticker.y));
    const Vec2 bare = worldCentre(m->getCardPicture()) + Vec2(150, 60);
    EXPECT_TRUE(near(GLFixture::readPixel(int(bare.x), int(bare.y)), Rgba8(0xf2, 0xd4, 0x3c, 0xff), 3))
        << GLFixture::readPixel(int(bare.x), int(bare.y));

    // The placed sticker can be moved on the card.
    holdAndDrag(at, at + Vec2(60, 0));
    const Vec2 moved = m->getCardLayer()->convertToWorldSpace(stuck[0]->getPosition());
    EXPECT_NEAR(moved.x, at.x + 60, 3);
    EXPECT_NEAR(moved.y, at.y, 3);
}

TEST_F(CardMaking, StickersOffTheCardGoBackAndTakeTheNextButtonWithThem) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    // 9 points to the left is no pull-out: nothing leaves the bar.
    eng::Node* deco2 = sticker(m, 2);
    testtouch::drag(worldCentre(deco2), worldCentre(deco2) - Vec2(9, 0), 3);
    stepSeconds(0.3f);
    EXPECT_TRUE(placed(m).empty());
    EXPECT_FALSE(m->getDecoScroll()->isScrollPaused());

    // Released just outside the card picture: back to the bar in 0.2 s, nothing on the card.
    const eng::Rect card = m->getCardPicture()->getContentRectInWorld();
    // Five points to the right of the card's edge, to show that a near miss counts as off the
    // card.
    const Vec2 outside(card.getMaxX() + 5, card.getMidY());
    pullSticker(deco2, outside);
    EXPECT_EQ(m->getPlacedCount(), 0);
    stepSeconds(0.25f);
    EXPECT_TRUE(placed(m).empty());
    EXPECT_TRUE(deco2->isVisible());
    EXPECT_EQ(deco2->getPosition(), dynamic_cast<XKBase*>(deco2)->getSavedPosition());

    // Two stickers on the card, both dragged off: they fade away and next goes.
    stepSeconds(0.3f);
    // The two stickers land 200 points apart, so that the later touch on one does not take hold of
    // the other.
    pullSticker(sticker(m, 3), Vec2(card.getMidX() - 100, card.getMidY()));
    stepSeconds(0.6f);
    pullSticker(sticker(m, 4), Vec2(card.getMidX() + 100, card.getMidY()));
    stepSeconds(0.6f);
    ASSERT_EQ(m->getPlacedCount(), 2);
    ASSERT_EQ(placed(m).size(), 2u);
    for (XKSprite* s : placed(m)) {
        const Vec2 from = m->getCardLayer()->convertToWorldSpace(s->getPosition());
        // Ends 80 points above the card's top edge. The sticker has to be picked up by its current
        // world position, which is worked out anew for each one.
        holdAndDrag(from, Vec2(card.getMidX(), card.getMaxY() + 80));
        stepSeconds(0.2f);
    }
    // The count drops at the release, while the sprites stay on the card layer until their fade
    // ends; that is why placed is checked after a further 0.6 s.
    EXPECT_EQ(m->getPlacedCount(), 0);
    stepSeconds(0.6f);
    EXPECT_TRUE(placed(m).empty());
    EXPECT_FALSE(next(m)->isVisible());
}

TEST_F(CardMaking, APencilStrokeAndTheEraserOnTheCanvas) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    tapNext(m);
    EXPECT_EQ(m->getMakeStep(), 1);
    // The canvas over the card picture, 40 points smaller, above the stickers.
    XKCanvas* canvas = m->getCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(520 - 40, 380 - 40));
    EXPECT_EQ(canvas->getPosition(), m->getCardPicture()->getPosition());
    EXPECT_EQ(canvas->getLocalZOrder(), P0321::kCanvasZOrder);
    EXPECT_FALSE(canvas->isTouchDrawEnabled());
    // While the panels slide, next does nothing.
    EXPECT_FALSE(next(m)->isEnabled());
    testtouch::tap(worldCentre(next(m)));
    EXPECT_EQ(m->getMakeStep(), 1);

    ASSERT_TRUE(until([&] { return m->getCurrentPencil() == 1 && nextLive(m); }));
    EXPECT_TRUE(canvas->isTouchDrawEnabled());
    EXPECT_EQ(m->getPen()->getPenColor(), eng::Rgb8(255, 8, 27));
    EXPECT_FLOAT_EQ(m->getPen()->getPenSize(), 0.3f);
    stepSeconds(0.4f);
    Common::sound.conParams.erase("Common:draw");
    strokeAcrossCanvas(m);
    EXPECT_TRUE(near(canvasPixelAtCentre(m), Rgba8(255, 8, 27, 255), 3)) << canvasPixelAtCentre(m);
    EXPECT_EQ(Common::sound.conParams.count("Common:draw"), 1u);

    // Pencil 4 sticks out of the panel; a second pencil tap within 350 ms is refused.
    eng::Node* pencil4 = m->getSceneJson()->getSubNode("pencil4");
    eng::Node* pencil7 = m->getSceneJson()->getSubNode("pencil7");
    testtouch::tap(worldCentre(pencil4));
    EXPECT_EQ(m->getCurrentPencil(), 4);
    testtouch::tap(worldCentre(pencil7));
    EXPECT_EQ(m->getCurrentPencil(), 4);
    stepSeconds(0.5f);
    EXPECT_EQ(pencil4->getPosition(), dynamic_cast<XKBase*>(pencil4)->getSavedPosition() - Vec2(50, 0));
    EXPECT_EQ(m->getPen()->getPenColor(), eng::Rgb8(125, 212, 0));

    // The eraser at full size takes the stroke away.
    testtouch::tap(worldCentre(pencil7));
    ASSERT_EQ(m->getCurrentPencil(), 7);
    EXPECT_FLOAT_EQ(m->getPen()->getPenSize(), 1.0f);
    stepSeconds(0.4f);
    strokeAcrossCanvas(m);
    EXPECT_EQ(canvasPixelAtCentre(m).a, 0) << canvasPixelAtCentre(m);

    // On to sending: drawing is off.
    ASSERT_TRUE(toSending(m));
    EXPECT_FALSE(canvas->isTouchDrawEnabled());
    EXPECT_EQ(m->getPencilLayer()->getPosition(), m->getPencilLayer()->getSavedPosition() + Vec2(300, 0));
}

// What the child hears and may tap on the way: the card rises with its sound and the sticker panel
// slides in with its own, next waits until the card has risen, and every next tap clicks.
TEST_F(CardMaking, EachStepIsHeardAndNextWaitsForTheCard) {
    P0321* m = enterMaking(11);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(nextLive(m));
    EXPECT_EQ(Common::sound.conParams.count("P032:sfx_04"), 1u);
    ASSERT_TRUE(until([&] { return nextLive(m) && !m->getDecoScroll()->isScrollPaused(); }));
    EXPECT_EQ(Common::sound.conParams.count("Common:sfx_03"), 1u);
    stepSeconds(0.6f);
    Common::sound.conParams.erase("Common:button");
    ASSERT_TRUE(toPencils(m));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    Common::sound.conParams.erase("Common:button");
    ASSERT_TRUE(toSending(m));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
}

TEST_F(CardMaking, SharePhotoAndMailReachTheJavaSideWithTheCardAsAPng) {
    P0321* m = enterStickers(32);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(toPencils(m));
    ASSERT_TRUE(toSending(m));
    const int sent = GameManager::getInstance()->getAchievement(kAchieveClear02);
    const std::string temp = XKUtils::getTemporaryFolderPath();
    ASSERT_FALSE(temp.empty());
    const std::string shot = temp + "screenshot.png";
    javaside::clearRecord();
    // The card as the child sees it, to compare with the capture.
    const Rgba8 seen = GLFixture::drawnPixel(scene(), worldCentre(m->getCardPicture()));

    Common::sound.conParams.erase("Common:button");
    testtouch::tap(worldCentre(sendButton(m, "share")));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_FALSE(m->getBackButton()->isVisible());
    const std::vector<javaside::Call> share = callsOf(8);
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].argument, std::string(PBase::kSocialAppId) + "|" + shot + "|");
    EXPECT_TRUE(cardtest::isPng(shot));
    // The capture is the card alone: its picture's size.
    ASSERT_NE(XKUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(XKUtils::getLastScreenShotImage()->getWidth(), 520);
    EXPECT_EQ(XKUtils::getLastScreenShotImage()->getHeight(), 380);
    Rgba8 middle;
    XKUtils::getLastScreenShotImage()->getPixel(260, 190, &middle);
    EXPECT_TRUE(near(middle, seen, 3)) << middle << " " << seen;

    stepSeconds(0.1f);
    testtouch::tap(worldCentre(sendButton(m, "photo")));
    const std::vector<javaside::Call> album = callsOf(5), added = callsOf(17), refresh = callsOf(34);
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0].argument, P0321::kAlbumName);
    ASSERT_EQ(added.size(), 1u);
    const std::string photo = added[0].argument;
    const std::string name = photo.substr(photo.rfind('/') + 1);
    EXPECT_EQ(name.rfind("PemmyChristmas", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("PemmyChristmas").size() + 14 + 4) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_TRUE(cardtest::isPng(photo)) << photo;
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].argument, "");
    // A second photo within 2 s saves nothing more, and still counts.
    eng::clock::advanceMs(500);
    testtouch::tap(worldCentre(sendButton(m, "photo")));
    EXPECT_EQ(callsOf(17).size(), 1u);

    Common::sound.conParams.erase("Common:button");
    testtouch::tap(worldCentre(sendButton(m, "email")));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    const std::vector<javaside::Call> mail = callsOf(2);
    ASSERT_EQ(mail.size(), 1u);
    const std::string link = CommonTemplate::googleValue("THIS_APP_STORE_URL_LONG");
    const std::string expected =
        CommonTemplate::fillStoreLink(CommonTemplate::googleValue("EMAIL_SEND_CARD"), link) + shot;
    EXPECT_EQ(mail[0].argument, expected);
    EXPECT_EQ(mail[0].argument.rfind("|Merry Christmas!|", 0), 0u);
    EXPECT_NE(mail[0].argument.find(link), std::string::npos);
    EXPECT_EQ(GameManager::getInstance()->getAchievement(kAchieveClear02), sent + 4);
}

TEST_F(CardMaking, AFailedSaveSharesNothingAndMailsWithoutTheAttachment) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(toPencils(m));
    ASSERT_TRUE(toSending(m));
    // The folder does not exist, so the screenshot cannot be written. It is set after the stages
    // are through and before the first sending tap asks for it.
    javaside::setAnswer(action::kTemporaryFolder, "/nonexistent/pemmy/");
    const int sent = GameManager::getInstance()->getAchievement(kAchieveClear02);
    javaside::clearRecord();

    testtouch::tap(worldCentre(sendButton(m, "share")));
    EXPECT_TRUE(callsOf(8).empty());
    testtouch::tap(worldCentre(sendButton(m, "email")));
    const std::vector<javaside::Call> mail = callsOf(2);
    ASSERT_EQ(mail.size(), 1u);
    std::string withoutAttachment = CommonTemplate::fillStoreLink(
        CommonTemplate::googleValue("EMAIL_SEND_CARD"), CommonTemplate::googleValue("THIS_APP_STORE_URL_LONG"));
    // In a mail with a picture the path follows the template's last character. Without a picture
    // that character goes too, and the argument ends one character earlier.
    withoutAttachment.pop_back();
    EXPECT_EQ(mail[0].argument, withoutAttachment);
    // Share and email both count, although the save failed and nothing was shared.
    EXPECT_EQ(GameManager::getInstance()->getAchievement(kAchieveClear02), sent + 2);
    // Takes the planted folder away again, so that it does not reach the tests that follow.
    javaside::setAnswer(action::kTemporaryFolder, nullptr);
}

TEST_F(CardMaking, TheEnvelopeFliesAwayAndTheHouseMapComesBack) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(toPencils(m));
    ASSERT_TRUE(toSending(m));
    tapNext(m);
    EXPECT_FALSE(next(m)->isEnabled());
    EXPECT_FALSE(m->getBackButton()->isEnabled());
    // The card flies up, the envelope comes up from below the screen with its sound and takes it in.
    ASSERT_TRUE(until([&] { return m->getLetter()->isVisible(); }, 120));
    EXPECT_EQ(m->getCardLayer()->getPosition(), m->getCardLayer()->getSavedPosition() + Vec2(0, 700));
    EXPECT_LT(m->getLetter()->getPositionY(), m->getLetter()->getSavedPosition().y - 500);
    EXPECT_EQ(Common::sound.conParams.count("P032:sfx_06"), 1u);
    ASSERT_TRUE(until([&] { return m->getLetter()->getPosition() == m->getLetter()->getSavedPosition(); }, 120));
    ASSERT_TRUE(until([&] { return !m->getLetter()->isVisible(); }, 180));
    EXPECT_FALSE(m->getCardLayer()->isVisible());
    EXPECT_FALSE(m->getButtonLayer()->isVisible());
    EXPECT_EQ(m->getLetterFront()->getSpriteFileName(), "game/p032_card/make/letter02.png");
    EXPECT_EQ(m->getLetterFront()->getAnchorPoint(), Vec2(0.5f, 0.3f));
    EXPECT_EQ(Common::sound.conParams.count("P032:sfx_08"), 1u);

    Loading* loading = loadingScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP031Main);
    EXPECT_EQ(loading->getNextArg(), nullptr);
    EXPECT_TRUE(until([] { return cardtest::findInRunningScene<P031>() != nullptr; }, 600));
}

TEST_F(CardMaking, BackReturnsToTheCardChoiceEvenAfterSending) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(toPencils(m));
    ASSERT_TRUE(toSending(m));
    testtouch::tap(worldCentre(sendButton(m, "share")));
    EXPECT_FALSE(m->getBackButton()->isVisible());
    EXPECT_TRUE(next(m)->isVisible());
    stepSeconds(0.6f);
    // Sharing has hidden the back button, and the key still has to work without it.
    testtouch::backKey();
    Loading* loading = loadingScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP032Card);
    EXPECT_EQ(loading->getNextArg(), nullptr);
}

TEST_F(CardMaking, EveryBarStickerCanBePulledOutAgainAndAgain) {
    P0321* m = enterStickers(11);
    ASSERT_NE(m, nullptr);
    const eng::Rect card = m->getCardPicture()->getContentRectInWorld();
    for (int i = 0; i < 3; ++i) {
        // The drops lie 100, 250 and 400 points from the left edge of a card 520 wide, so all
        // three are on it and apart. The count of 3 shows that pulls of one bar sticker add up
        // instead of moving the first one.
        pullSticker(sticker(m, 1), Vec2(card.getMinX() + 100 + 150 * i, card.getMidY()));
        stepSeconds(0.8f); // the pop-in back in the bar, and the bar's resume
    }
    EXPECT_EQ(m->getPlacedCount(), 3);
    EXPECT_EQ(placed(m).size(), 3u);
}

} // namespace
