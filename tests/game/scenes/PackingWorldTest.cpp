// The packing world of the kitchen: grabbing and releasing biscuits, the blinking target slot, the
// drop message, the damping rule and the hint cycle over the bag of biscuit numbers.
#include "KitchenPhysicsFixture.h"

#include "engine/core/NotificationCenter.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/scenes/kitchen_room/SameUserObject.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up three biscuits, each with a body, a slot of the same number and a touch handler, and
// records each drop message. The arrays are indexed by biscuit number, so entry 0 stays null.
struct PackingFixture : KitchenPhysicsFixture {
    void SetUp() override {
        KitchenPhysicsFixture::SetUp();
        if (IsSkipped()) return;
        // Biscuit shapes under the stage's names: the fixture file's two shapes, copied by name.
        world = std::make_unique<Box2dHandlerP003>();
        world->initWordByJson(layout, true, kShapes);
        // Without gravity the biscuits stay where they are put, so the touches can aim at their
        // positions.
        world->getB2dWorld()->SetGravity(b2Vec2(0, 0));
        // The static body of tag 1 must exist before a grab, as the mouse joint is anchored to it.
        world->createStaticThreeEdgeShapeBody(eng::Vec2(0, 120), true, eng::Size(1313, 718));
        world->setCurWJLayerJson(layout);
        world->setCurPeopleCount(0);
        world->restoreFilter(3);
        world->setPreFixString("biscuit");
        const eng::Vec2 places[3] = {{300, 400}, {600, 400}, {900, 400}};
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            slots[i] = addSprite("gingers1_" + n, kWideImage, {300.0f * i, 650});
            // The slot's tag carries its state: its own number while it is free, kPackedTag once
            // it is filled.
            slots[i]->setTag(i);
            biscuits[i] = addSprite("ginger1_" + n, i == 1 ? kSmallImage : kWideImage, places[i - 1]);
            biscuits[i]->setTag(i);
            // The world builds bodies from "biscuit1" / "biscuit2" and hands them to the biscuit.
            addSprite("biscuit" + n, i == 1 ? kSmallImage : kWideImage, places[i - 1])->setVisible(false);
        }
        for (int i = 1; i <= 3; ++i) {
            // The shape library serves two sizes, so biscuits 2 and 3 share shape 2. A copy is
            // asked for because each body needs a node of its own to start with, and tag i makes
            // it easy to find.
            world->createBodyByShapeListId(i == 1 ? 1 : 2, 0, false, b2_dynamicBody, true, i, 1, 0.3f);
            b2Body* body = world->getdynamicBodyByTag(i);
            // The copy is reached only through the body's user data, so it has to leave the layout
            // before the next line overwrites that pointer.
            b2compat::userData<eng::Node>(body)->removeFromParent();
            // The pointer is read back as eng::Node, so it is converted to that base first;
            // storing the XKSprite address directly would be wrong if the base sits at another
            // offset.
            body->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<eng::Node*>(biscuits[i]));
            // The body was made at the copy's place and has to be moved to the biscuit, in metres:
            // 300 points are 9.375 m.
            body->SetTransform(b2Vec2(places[i - 1].x / 32, places[i - 1].y / 32), 0);
            biscuits[i]->setUserData(body);
            // The first slot is the biscuit's own, the second that of a look-alike; null means it
            // has no twin.
            biscuits[i]->setUserObject(SameUserObject::create(slots[i], nullptr));
            world->setNodeEvent(biscuits[i]);
        }
        // The node and the touch are noted while the message is being handled, which shows that
        // both are still set when observers run.
        eng::NotificationCenter::getInstance()->addObserver(layout, Box2dHandlerP003::kDropMessage,
                                                            [this](eng::RefCounted*) {
                                                                drops.push_back(world->getCurTouchNode());
                                                                dropHadTouch.push_back(world->getCurTouch() != nullptr);
                                                            });
    }
    void TearDown() override {
        // The observer captures this fixture, so it must be gone before the fixture is, or a later
        // message would call into a dead object.
        eng::NotificationCenter::getInstance()->removeObserver(layout, Box2dHandlerP003::kDropMessage);
        world.reset();
        KitchenPhysicsFixture::TearDown();
    }
    void run(int frames) { runWorld(*world, frames); }
    static b2Body* bodyOf(XKSprite* s) { return static_cast<b2Body*>(s->getUserData()); }

    std::unique_ptr<Box2dHandlerP003> world;
    XKSprite* slots[4] = {};
    XKSprite* biscuits[4] = {};
    std::vector<eng::Node*> drops;
    std::vector<bool> dropHadTouch;
};

} // namespace

TEST_F(PackingFixture, GrabGrowsTheBiscuitAndBlinksItsSlotReleasePostsTheDrop) {
    XKSprite* b = biscuits[2];
    testtouch::down(b->getPosition());
    step(1);
    EXPECT_EQ(b->getLocalZOrder(), 1000);
    EXPECT_EQ(Common::sound.conParams.count("Common:sfx_02"), 1u);
    EXPECT_GT(slots[2]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(slots[1]->getNumberOfRunningActions(), 0u);
    // Long enough for the growth to 1.1 to finish, but well inside the slot's wait of 2 s.
    stepSeconds(0.2f);
    EXPECT_NEAR(b->getScaleX(), 1.1f, 1e-4);
    // The slot waits 2 s, then fades between 204 and 127.
    stepSeconds(2.5f);
    EXPECT_LT(slots[2]->getOpacity(), 255);
    for (int i = 1; i <= 10; ++i) {
        // Each move starts from where the biscuit is now, so the finger keeps ahead of it by 10,
        // 20 and up to 100 points to the left.
        testtouch::move(b->getPosition() + eng::Vec2(-10.0f * i, 0));
        run(1);
    }
    EXPECT_TRUE(drops.empty());
    testtouch::up(b->getPosition());
    step(1);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], b);
    EXPECT_TRUE(dropHadTouch[0]);
    // The saved order was stored when the sprite was added, before the grab raised it to 1000.
    EXPECT_EQ(b->getLocalZOrder(), b->getSavedZOrder());
    stepSeconds(0.3f);
    EXPECT_NEAR(b->getScaleX(), 1.0f, 1e-4);
    // The blink was cut off part way through its fade, so the release has to restore the full
    // opacity as well as stop the action.
    EXPECT_EQ(slots[2]->getOpacity(), 255);
    EXPECT_EQ(slots[2]->getNumberOfRunningActions(), 0u);
}

// A touch that goes down and up without a move must still end in exactly one message.
TEST_F(PackingFixture, ATapStillPostsTheDrop) {
    testtouch::tap(biscuits[3]->getPosition());
    step(1);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], biscuits[3]);
}

TEST_F(PackingFixture, AReleasedBiscuitCoastsOneStepThenIsHeldBack) {
    XKSprite* b = biscuits[2];
    testtouch::down(b->getPosition());
    step(1);
    testtouch::up(b->getPosition());
    // This steps the app but not the world, so the damping of 3 set by the release is still there
    // to be read.
    step(1);
    EXPECT_FLOAT_EQ(bodyOf(b)->GetLinearDamping(), 3);
    // The first world step after the release runs with damping 3; afterwards the last released
    // biscuit is held at 80 and the others at 10.
    world->update(1.0f / 60);
    EXPECT_FLOAT_EQ(bodyOf(b)->GetLinearDamping(), 80);
    EXPECT_FLOAT_EQ(bodyOf(biscuits[1])->GetLinearDamping(), 10);
    EXPECT_FLOAT_EQ(bodyOf(biscuits[3])->GetLinearDamping(), 10);
    // The grab reset the mass from the density 1 written on the fixtures: 4 x 2 m.
    EXPECT_NEAR(bodyOf(b)->GetMass(), 8, 1e-3);
}

TEST_F(PackingFixture, ALookAlikeBlinksItsTwinsSlotWhenItsOwnIsFilled) {
    biscuits[2]->setUserObject(SameUserObject::create(slots[2], slots[3]));
    struct Case {
        int ownSlotTag;
        XKSprite* blinking;
        XKSprite* resting;
    };
    // With tag 2 the own slot is free and blinks; with kPackedTag it counts as filled and the
    // twin's slot 3 blinks instead.
    const Case cases[] = {{2, slots[2], slots[3]}, {Box2dHandlerP003::kPackedTag, slots[3], slots[2]}};
    for (const Case& c : cases) {
        slots[2]->setTag(c.ownSlotTag);
        testtouch::down(biscuits[2]->getPosition());
        step(1);
        EXPECT_GT(c.blinking->getNumberOfRunningActions(), 0u) << c.ownSlotTag;
        EXPECT_EQ(c.resting->getNumberOfRunningActions(), 0u) << c.ownSlotTag;
        testtouch::up(biscuits[2]->getPosition());
        // The blink must have ended before the next case, which expects the slot that blinked here
        // to be at rest.
        stepSeconds(0.3f);
    }
    // Without a user object no slot blinks.
    biscuits[1]->setUserObject(nullptr);
    testtouch::down(biscuits[1]->getPosition());
    step(1);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(slots[i]->getNumberOfRunningActions(), 0u);
    testtouch::up(biscuits[1]->getPosition());
    step(1);
    // Two drops come from the cases and one from the biscuit without a user object, so the message
    // does not depend on having a slot.
    EXPECT_EQ(drops.size(), 3u);
}

TEST_F(PackingFixture, TheHintPulsesABiscuitStillToBePackedEveryCycle) {
    // Marking 1 and 3 as used leaves only number 2, so the random draw has a single outcome.
    world->setFilter(1);
    world->setFilter(3);
    world->ScaleBegin(nullptr, false);
    XKSprite* lit = world->getHighlightedSprite();
    ASSERT_EQ(lit, biscuits[2]); // the only number left
    EXPECT_FALSE(world->getFilter().filterList[0].used && world->getFilter().filterList[1].used &&
                 world->getFilter().filterList[2].used); // a non-consuming draw keeps 2 free
    // The pulse starts about 3 s into a cycle: at 2.9 s the scale is untouched, at 3.1 s it is
    // growing.
    stepSeconds(2.9f);
    EXPECT_FLOAT_EQ(lit->getScaleX(), 1.0f);
    stepSeconds(0.2f);
    EXPECT_GT(lit->getScaleX(), 1.0f);
    // The next cycle starts 5.6 s after the first.
    stepSeconds(2.6f);
    EXPECT_NE(lit->getActionByTag(Box2dHandlerP003::kHintActionTag), nullptr);
    // Now at 8.8 s: the second cycle began at 5.6 s and its pulse at about 8.6 s, so the biscuit
    // is growing again.
    stepSeconds(3.1f);
    EXPECT_GT(lit->getScaleX(), 1.0f);
    // Grabbing the pulsing biscuit stops the pulse at its saved scale before the grab's own grow.
    testtouch::down(lit->getPosition());
    // Checked before a frame is stepped, so the touch itself must stop the hint and not a later
    // update.
    EXPECT_EQ(lit->getActionByTag(Box2dHandlerP003::kHintActionTag), nullptr);
    step(1);
    EXPECT_LE(lit->getScaleX(), 1.1f);
    testtouch::up(lit->getPosition());
    // Longer than a whole cycle of 5.6 s, so a hint that was still repeating would have come back
    // by now.
    stepSeconds(6);
    EXPECT_EQ(lit->getActionByTag(Box2dHandlerP003::kHintActionTag), nullptr);
}

TEST_F(PackingFixture, WithEveryBiscuitPackedNoHintStarts) {
    for (int i = 1; i <= 3; ++i)
        world->setFilter(i);
    world->ScaleBegin(nullptr, false);
    EXPECT_EQ(world->getHighlightedSprite(), nullptr);
    // The bag: restoreFilter refills 1..n, setFilter marks the first free entry of a number.
    world->restoreFilter(0);
    EXPECT_TRUE(world->getFilter().filterList.empty());
    world->restoreFilter(2);
    world->setFilter(2);
    // The one entry for 2 is already used, so this finds no free one, and 9 is not in the bag;
    // both calls change nothing.
    world->setFilter(2);
    world->setFilter(9);
    ASSERT_EQ(world->getFilter().filterList.size(), 2u);
    EXPECT_FALSE(world->getFilter().filterList[0].used);
    EXPECT_TRUE(world->getFilter().filterList[1].used);
    // A consuming draw marks its number used.
    world->ScaleBegin(nullptr, true);
    EXPECT_TRUE(world->getFilter().filterList[0].used);
    // Only number 1 was free, so the draw could pick nothing else.
    EXPECT_EQ(world->getHighlightedSprite(), biscuits[1]);
}
