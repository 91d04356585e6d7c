/*
 * Poses, animates and hit-tests one small skeleton and compares the results with numbers worked
 * out by hand; nothing is drawn. An atlas and a JSON text go through SkeletonJson into
 * SkeletonData, and Skeleton and AnimationState are built on that data. A frame has a fixed order:
 * state.update moves the time, state.apply poses the bones, updateWorldTransform places them in
 * the world, and bounds.update takes the hit polygons from there. The SkeletonJson tests edit the
 * good text in memory, so each damaged or variant file is defined by its difference from the one
 * fixture.
 */
#include "Fixture.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

using namespace skel;

namespace {
// A failed read is recorded but does not stop the caller: the text comes back as it is, and the
// edits made on it then fail too.
std::string fixtureText() {
    std::string text;
    EXPECT_TRUE(readFile(skeltest::fixtureDir() + "/gingerbread.json", text));
    return text;
}
// Changes the first match only, so the pattern must be long enough to hit the intended place. A
// pattern that is not found fails the test; otherwise an edit to the fixture could turn a damaged
// case into the good file unnoticed.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}
} // namespace

TEST(SkeletonData, FixtureLoads) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    const SkeletonData& d = *f.data;
    EXPECT_EQ(d.name, "gingerbread");
    EXPECT_EQ(d.bones.size(), 4u);
    EXPECT_EQ(d.slots.size(), 7u);
    EXPECT_EQ(d.skins.size(), 3u);
    ASSERT_TRUE(d.defaultSkin);
    EXPECT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.findEvent("land")->stringValue, "thud");
    ASSERT_EQ(d.animations.size(), 2u);
    EXPECT_FLOAT_EQ(d.findAnimation("walk")->duration(), 2.f);
    EXPECT_FLOAT_EQ(d.findAnimation("jump")->duration(), 1.f);
    EXPECT_EQ(d.findAnimation("jump")->timelines().size(), 7u);
    EXPECT_EQ(d.findBone("head")->parent, d.findBone("body"));
    EXPECT_EQ(d.findSlot("scarf")->blendMode, BlendMode::Additive);
    EXPECT_NEAR(d.findSlot("cape")->color.a, 192.f / 255, 1e-6);

    // The cast gives null for an absent attachment as well as for one of another kind, so the
    // assert below covers both. The length counts floats, not points: 3 vertices of x and y make
    // 6, and 3 indices make one triangle.
    auto* scarf = dynamic_cast<MeshAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("scarf"), "scarf"));
    ASSERT_TRUE(scarf);
    EXPECT_TRUE(scarf->isWeighted());
    EXPECT_EQ(scarf->worldVerticesLength, 6);
    EXPECT_EQ(scarf->triangles.size(), 3u);
    auto* hat = dynamic_cast<RegionAttachment*>(d.findSkin("red")->getAttachment(d.findSlotIndex("hat"), "hat"));
    ASSERT_TRUE(hat);
    EXPECT_EQ(hat->region->name, "hat_red");
    // The rotated arm region's picture corners come from the turned page rectangle.
    auto* arm = dynamic_cast<RegionAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("arm"), "arm"));
    ASSERT_TRUE(arm);
    // On a page of 256 by 128 the corner at pixel (64, 48) becomes (0.25, 0.375). An unrotated
    // region would not have its bottom-left corner at the top of its rectangle.
    EXPECT_FLOAT_EQ(arm->uvs[0], 64.f / 256); // bottom-left at the page rectangle's top-left
    EXPECT_FLOAT_EQ(arm->uvs[1], 48.f / 128);
}

TEST(Skeleton, SetupPoseWorldTransformsAndMeshes) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    Skeleton sk(*f.data);
    sk.updateWorldTransform();
    // The body bone starts at (0, 50) and points up, so the head, 100 along it, lands at 50 + 100
    // = 150. It ends at rotation 0 although its parent stands at 90.
    const Bone* head = sk.findBone("head");
    EXPECT_NEAR(head->worldX, 0, 1e-4);
    EXPECT_NEAR(head->worldY, 150, 1e-4);
    EXPECT_NEAR(head->worldRotationX(), 0, 1e-3);
    EXPECT_NEAR(sk.findBone("body")->worldRotationX(), 90, 1e-3);

    // Weighted scarf: (20, 140), the average of (-20, 150) and (0, 130), and (20, 140).
    Slot* scarf = sk.findSlot("scarf");
    // Must hold worldVerticesLength floats, 6 for the scarf. The middle vertex hangs on two bones
    // with equal shares: ((-20 + 0) / 2, (150 + 130) / 2) = (-10, 140).
    float v[6];
    static_cast<MeshAttachment*>(scarf->attachment())->computeWorldVertices(*scarf, sk.bones(), v);
    const float expected[6] = {20, 140, -10, 140, 20, 140};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-3) << i;

    float x, y, w, h;
    // The result is a corner and a size, not two corners: x runs from -32 to -32 + 72 = 40, and y
    // from 50 to 50 + 148 = 198.
    ASSERT_TRUE(sk.getBounds(x, y, w, h));
    EXPECT_NEAR(x, -32, 1e-3);
    EXPECT_NEAR(y, 50, 1e-3);
    EXPECT_NEAR(w, 72, 1e-3);
    EXPECT_NEAR(h, 148, 1e-3);

    // Read at scale 2, positions double.
    auto f2 = skeltest::loadFixture(2);
    ASSERT_TRUE(f2.data);
    Skeleton sk2(*f2.data);
    sk2.updateWorldTransform();
    EXPECT_NEAR(sk2.findBone("head")->worldY, 300, 1e-3);
}

// walk: body translate (0,0) -> (80,40) over 2 s with the curve (1/3, 0, 2/3, 1). The control x values
// make time linear in the curve parameter, so at 0.5 s (s = 0.25) the value fraction is
// 3 (1 - s) s^2 + s^3 = 0.140625 + 0.015625 = 0.15625: body at (12.5, 50 + 6.25); the head sits
// 100 along the body bone, which points up: (12.5, 156.25). The arm rotates linearly to 45 degrees.
TEST(Skeleton, BoneWorldPositionAfterHalfASecondMatchesTheKeys) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    // One step of 0.5 s and thirty of 1/60 s must give the same pose, since the pose depends on
    // the time reached and not on the number of updates. Skeleton and state are new in each round
    // so that nothing carries over from the first.
    for (int steps : {1, 30}) {
        Skeleton sk(*f.data);
        AnimationState state(*f.data);
        ASSERT_TRUE(state.setAnimation(0, "walk", true));
        for (int i = 0; i < steps; ++i)
            state.update(0.5f / steps);
        state.apply(sk);
        sk.updateWorldTransform();
        EXPECT_NEAR(sk.findBone("body")->worldX, 12.5, 1e-3) << steps;
        EXPECT_NEAR(sk.findBone("body")->worldY, 56.25, 1e-3) << steps;
        EXPECT_NEAR(sk.findBone("head")->worldX, 12.5, 1e-3) << steps;
        EXPECT_NEAR(sk.findBone("head")->worldY, 156.25, 1e-3) << steps;
        EXPECT_NEAR(sk.findBone("arm")->worldRotationX(), 45, 1e-2) << steps;
    }
}

TEST(Skeleton, SkinsAndAttachments) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    Skeleton sk(*f.data);
    Slot* hat = sk.findSlot("hat");
    EXPECT_EQ(hat->attachment(), nullptr); // only the named skins have a hat
    ASSERT_TRUE(sk.setSkin("red"));
    ASSERT_TRUE(hat->attachment());
    EXPECT_EQ(static_cast<RegionAttachment*>(hat->attachment())->region->name, "hat_red");
    // Red is still active here, so this checks the change from one skin to another, while the call
    // above filled an empty slot.
    ASSERT_TRUE(sk.setSkin("blue")); // the old skin's attachment is swapped by name
    EXPECT_EQ(static_cast<RegionAttachment*>(hat->attachment())->region->name, "hat_blue");
    // An unknown skin is refused and the active one stays, as the next line checks.
    EXPECT_FALSE(sk.setSkin("green"));
    EXPECT_EQ(sk.skin()->name(), "blue");

    EXPECT_TRUE(sk.setAttachment("head", "head_blink"));
    EXPECT_EQ(sk.findSlot("head")->attachment()->name(), "head_blink");
    // An empty name is a valid request that clears the slot and returns true; an unknown
    // attachment or slot name returns false.
    EXPECT_TRUE(sk.setAttachment("head", ""));
    EXPECT_EQ(sk.findSlot("head")->attachment(), nullptr);
    EXPECT_FALSE(sk.setAttachment("head", "nope"));
    EXPECT_FALSE(sk.setAttachment("nope", "head"));
    sk.findSlot("body")->color.a = 0.25f;
    // Has two changes to undo: the head slot emptied above and the body's alpha of 0.25.
    sk.setSlotsToSetupPose();
    EXPECT_EQ(sk.findSlot("head")->attachment()->name(), "head");
    EXPECT_FLOAT_EQ(sk.findSlot("body")->color.a, 1.f);
    EXPECT_EQ(sk.getAttachment("hat", "hat"), hat->attachment());
    EXPECT_EQ(sk.findBone("nope"), nullptr);
    EXPECT_EQ(sk.findSlot("nope"), nullptr);
}

// The hitbox spans 0..80 along the body bone (which points up from (0, 50)) and -30..30 across it.
TEST(SkeletonBounds, PointAndSegmentAfterTheSkeletonMoved) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    Skeleton sk(*f.data);
    sk.updateWorldTransform();
    SkeletonBounds bounds;
    bounds.update(sk, true);
    ASSERT_EQ(bounds.boundingBoxes().size(), 1u);
    // At rest the box covers x -30..30 and y 50..130, so this point is outside until the skeleton
    // moves.
    EXPECT_EQ(bounds.containsPoint(225, 220), nullptr);
    EXPECT_NE(bounds.containsPoint(0, 100), nullptr);

    // The move by (200, 100) takes the box to x 170..230 and y 150..230. That puts (225, 220)
    // inside, (235, 190) just past the right edge, and (171, 151) one unit inside the lower left
    // corner.
    sk.x = 200;
    sk.y = 100;
    sk.updateWorldTransform();
    EXPECT_NE(bounds.containsPoint(0, 100), nullptr); // polygons stay until the next update
    bounds.update(sk, true);
    const BoundingBoxAttachment* box = bounds.containsPoint(225, 220);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "hitbox");
    EXPECT_EQ(bounds.containsPoint(235, 190), nullptr);
    EXPECT_EQ(bounds.containsPoint(0, 100), nullptr);
    EXPECT_TRUE(bounds.aabbContainsPoint(171, 151));
    EXPECT_NEAR(bounds.minX, 170, 1e-3);
    EXPECT_NEAR(bounds.maxY, 230, 1e-3);
    // Both ends lie outside the box, so the hit comes from crossing its sides and not from an end
    // point within it. The segment at y 300 passes above the top edge at 230.
    EXPECT_EQ(bounds.intersectsSegment(100, 190, 300, 190), box);
    EXPECT_EQ(bounds.intersectsSegment(100, 300, 300, 300), nullptr);
    EXPECT_TRUE(bounds.aabbIntersectsSegment(100, 190, 300, 190));
    const Polygon* poly = bounds.getPolygon(box);
    ASSERT_TRUE(poly);
    // Four corners, stored as x and y in turn.
    EXPECT_EQ(poly->vertices.size(), 8u);
    EXPECT_TRUE(poly->containsPoint(200, 200));

    // Nothing shown: nothing hit.
    sk.setAttachment("hitbox", "");
    bounds.update(sk, true);
    EXPECT_EQ(bounds.containsPoint(225, 220), nullptr);
    EXPECT_FALSE(bounds.aabbContainsPoint(225, 220));
    // The box pointer still works as a key after the slot is cleared, because the attachment
    // belongs to the skeleton data and not to the slot.
    EXPECT_EQ(bounds.getPolygon(box), nullptr);
}

TEST(SkeletonJson, BadInputGivesNullAndALogLine) {
    auto atlas = Atlas::createFromFile(skeltest::fixtureDir() + "/gingerbread.atlas");
    ASSERT_TRUE(atlas);
    const std::string good = fixtureText();
    // Each row damages the good text in one way, and reason is a part of the message expected for
    // it. The large numbers test ranges: 3e9 is valid JSON but above 2147483647, the largest int,
    // and an offset of 2147483647 fits by itself but overflows once a positive slot index is
    // added.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "invalid JSON"},
        {"unknown attachment type", replaced(good, "\"boundingbox\"", "\"sprocket\""),
         "unknown attachment type: sprocket"},
        {"missing region", replaced(good, "hat_red", "hat_green"), "region not found in atlas: hat_green"},
        {"missing parent", replaced(good, "\"parent\": \"body\", \"length\": 40, \"x\": 100", "\"parent\": \"neck\""),
         "parent bone not found"},
        {"slot on a missing bone", replaced(good, "\"bone\": \"arm\"", "\"bone\": \"leg\""), "slot bone not found"},
        {"animation of a missing slot", replaced(good, "\"head\": { \"attachment\"", "\"neck\": { \"attachment\""),
         "animation slot not found"},
        {"unknown event", replaced(good, "\"name\": \"land\"", "\"name\": \"splash\""), "event not found"},
        {"triangle out of range", replaced(good, "0, 1, 2, 2, 3, 0", "0, 1, 2, 2, 3, 9"), "triangle index"},
        {"weighted bone out of range", replaced(good, "1, 2, 20, -10, 1", "1, 7, 20, -10, 1"), "bone index"},
        {"weighted vertices cut short", replaced(good, "1, 2, 20, -10, 1 ]", "1, 2, 20 ]"), "end early"},
        {"keys out of order",
         replaced(good, "{ \"time\": 0.7, \"name\": \"head\" }", "{ \"time\": 0.2, \"name\": \"head\" }"),
         "time order"},
        {"bounding box count beyond its vertices", replaced(good, "\"vertexCount\": 4", "\"vertexCount\": 1500000000"),
         "vertex count out of range"},
        {"hull beyond the mesh", replaced(good, "\"hull\": 4", "\"hull\": 2000000000"), "hull out of range"},
        {"weighted bone count beyond int", replaced(good, "1, 2, 20, -10, 1", "3e9, 2, 20, -10, 1"), "end early"},
        {"weighted bone index beyond int", replaced(good, "1, 2, 20, -10, 1", "1, 3e9, 20, -10, 1"), "bone index"},
        {"weighted bone index not a number", replaced(good, "1, 2, 20, -10, 1", "1, -3e9, 20, -10, 1"), "bone index"},
        {"draw order offset beyond int",
         replaced(good, "\"slot\": \"cape\", \"offset\": 2", "\"slot\": \"cape\", \"offset\": 2147483647"),
         "draw order offset out of range"},
        {"not an object", "[1, 2, 3]", "top level"},
        {"empty", "", "invalid JSON"},
    };
    for (const Case& c : cases) {
        // The log capture and the reader are made anew for each case, so a message left by an
        // earlier case cannot satisfy the checks.
        eng::LogCapture log;
        SkeletonJson json(atlas.get());
        EXPECT_EQ(json.readSkeletonData(c.text.data(), c.text.size()), nullptr) << c.what;
        EXPECT_NE(json.error().find(c.reason), std::string::npos) << c.what << ": " << json.error();
        EXPECT_TRUE(log.contains("skeleton not read", "skeleton")) << c.what;
    }
    eng::LogCapture log;
    SkeletonJson json(atlas.get());
    EXPECT_EQ(json.readSkeletonDataFile("/no/such/skeleton.json"), nullptr);
    EXPECT_TRUE(log.contains("not readable"));
    // A bare nullptr converts to any pointer type, so the cast settles which constructor is meant.
    // Without an atlas even the good text is refused, with the same error as for a missing region.
    SkeletonJson noAtlas(static_cast<const Atlas*>(nullptr));
    EXPECT_EQ(noAtlas.readSkeletonData(good.data(), good.size()), nullptr);
    EXPECT_NE(noAtlas.error().find("region not found"), std::string::npos);
}

TEST(SkeletonJson, ToleratedVariants) {
    auto atlas = Atlas::createFromFile(skeltest::fixtureDir() + "/gingerbread.atlas");
    ASSERT_TRUE(atlas);
    // Unsupported but known attachment kinds are skipped; the split curve form is read.
    std::string text = replaced(fixtureText(), "\"type\": \"boundingbox\"", "\"type\": \"clipping\"");
    // The same four numbers, now as separate keys. The height checked at the end depends on them:
    // a straight line would put the head at 150 + 40 * 0.25 = 160 after 0.5 s, the curve puts it
    // at 156.25.
    text = replaced(text, "\"curve\": [ 0.33333334, 0, 0.6666667, 1 ]",
                    "\"curve\": 0.33333334, \"c2\": 0, \"c3\": 0.6666667, \"c4\": 1");
    eng::LogCapture log;
    SkeletonJson json(atlas.get());
    auto data = json.readSkeletonData(text.data(), text.size());
    ASSERT_TRUE(data) << json.error();
    EXPECT_TRUE(log.contains("clipping attachment not supported"));
    // A known but unsupported kind only leaves its entry out, whereas an unknown type rejects the
    // whole file.
    EXPECT_EQ(data->defaultSkin->getAttachment(data->findSlotIndex("hitbox"), "hitbox"), nullptr);
    Skeleton sk(*data);
    AnimationState state(*data);
    state.setAnimation(0, "walk", false);
    state.update(0.5f);
    state.apply(sk);
    sk.updateWorldTransform();
    EXPECT_NEAR(sk.findBone("head")->worldY, 156.25, 1e-3);
}

// Damaged files never crash the reader, and whatever it accepts can be posed, animated and bounded.
TEST(SkeletonJson, DamagedFilesAreSafe) {
    auto atlas = Atlas::createFromFile(skeltest::fixtureDir() + "/gingerbread.atlas");
    ASSERT_TRUE(atlas);
    const std::string good = fixtureText();
    std::vector<std::string> variants;
    // Cuts the text at every 13th byte, from the empty string up to just short of the full length.
    for (size_t cut = 0; cut < good.size(); cut += 13)
        variants.push_back(good.substr(0, cut));
    // A fixed seed gives the same variants on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    unsigned seed = 12345;
    const char replacements[] = "0123456789-.,:[]{}\"e ";
    for (int i = 0; i < 400; ++i) {
        std::string t = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after few steps, so the lowest eight are
            // dropped before the remainder is taken.
            const size_t pos = (seed >> 8) % t.size();
            seed = seed * 1103515245u + 12345u;
            // The array's size includes the closing zero byte; the - 1 keeps it from being picked.
            // The characters are ones JSON itself uses, which lets some damaged texts still parse
            // and reach the code behind the parser.
            t[pos] = replacements[(seed >> 8) % (sizeof replacements - 1)];
        }
        variants.push_back(t);
    }
    eng::LogCapture log;
    int accepted = 0;
    for (const std::string& t : variants) {
        SkeletonJson json(atlas.get());
        auto data = json.readSkeletonData(t.data(), t.size());
        if (!data) {
            EXPECT_FALSE(json.error().empty());
            continue;
        }
        ++accepted;
        Skeleton sk(*data);
        AnimationState state(*data);
        SkeletonBounds bounds;
        for (auto& a : data->animations) {
            state.setAnimation(0, a.get(), true);
            // The time goes 0.1, 0.8, 3.8 and back to 3.3, beyond the undamaged lengths of 1 s and
            // 2 s, so looping and a backward step are both run. No values are checked, since
            // damaged keys may give any pose; the calls only have to return.
            for (float dt : {0.1f, 0.7f, 3.f, -0.5f}) {
                state.update(dt);
                state.apply(sk);
                sk.updateWorldTransform();
                bounds.update(sk);
                bounds.containsPoint(1, 100);
                float x, y, w, h;
                sk.getBounds(x, y, w, h);
            }
        }
        for (auto& s : data->skins)
            sk.setSkin(s.get());
    }
    // If every variant were refused, the posing above would never run and the test would pass
    // without proving anything.
    EXPECT_GT(accepted, 0);
}
