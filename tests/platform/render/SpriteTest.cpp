/*
 * Draws sprites through the real renderer and compares single pixels read back from the GL surface
 * with colours worked out by hand. The textures are a few texels large with nearest filtering, and
 * the sprites are scaled up so that each sample lands well inside one texel. A draw takes two
 * steps: visiting the node tree hands the sprites to the shared Renderer, and render() puts them
 * on the surface. Its batch and vertex counts show which sprites were merged, and tests call
 * clear() on it before the draws they count. Pixel y grows upwards, as node positions do.
 */
#include "TextureHelpers.h"
#include "support/GLFixture.h"

#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <functional>
#include <utility>
#include <vector>

using namespace eng;
using texturetest::makeTexture;

namespace {

// Channels are 0 or 255 only, so opaque draws can be compared exactly, without a tolerance for
// rounding.
const Rgba8 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

class SpriteTest : public GLFixture {
  protected:
    // Starts from the identity matrix, so the position of the top node is a position on the
    // surface. Nothing is erased here: a test that draws twice has to call clearScreen() in
    // between or it sees both pictures.
    void drawNode(Node* n) {
        Renderer& r = Renderer::instance();
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
    }
};

} // namespace

TEST_F(SpriteTest, TextureRectFlipsAndRotationShowTheRightTexels) {
    // Image order: top row red, green; bottom row blue, white.
    Texture2D* tex = makeTexture({kRed, kGreen, kBlue, kWhite}, 2, 2);
    ASSERT_NE(tex, nullptr);
    // The rectangle has the size of the sprite as shown, also when rotated: {0, 0, 1, 2} then
    // reads a texel area 2 wide and 1 high.
    struct Case {
        const char* what;
        Rect rect;
        bool rotated, flipX, flipY;
        Rgba8 topLeft, topRight, bottomLeft, bottomRight; // of the drawn sprite
    } cases[] = {
        {"whole", {0, 0, 2, 2}, false, false, false, kRed, kGreen, kBlue, kWhite},
        {"flip x", {0, 0, 2, 2}, false, true, false, kGreen, kRed, kWhite, kBlue},
        {"flip y", {0, 0, 2, 2}, false, false, true, kBlue, kWhite, kRed, kGreen},
        {"both", {0, 0, 2, 2}, false, true, true, kWhite, kBlue, kGreen, kRed},
        {"right column", {1, 0, 1, 2}, false, false, false, kGreen, kGreen, kWhite, kWhite},
        // Turned clockwise in the texture: the top row (red, green) becomes a 1 x 2 sprite with
        // green on top.
        {"rotated", {0, 0, 1, 2}, true, false, false, kGreen, kGreen, kRed, kRed},
        {"rotated, flip y", {0, 0, 1, 2}, true, false, true, kRed, kRed, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        clearScreen();
        Sprite* s = Sprite::createWithTexture(tex, c.rect, c.rotated);
        ASSERT_NE(s, nullptr);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        // Flips and rotation leave the content size alone; it is the size of the rectangle as
        // given.
        EXPECT_EQ(s->getContentSize(), c.rect.size) << c.what;
        // Content scaled to 100 x 100 points around (300, 300).
        s->setScale(100 / c.rect.size.width, 100 / c.rect.size.height);
        s->setPosition(300, 300);
        drawNode(s);
        // The sprite covers 250 to 350 both ways, and the samples are the centres of its four
        // quarters. A 1 x 2 rectangle is scaled by 100 and 50, so its left and right samples fall
        // into the same texel. The last sample, x = 245, lies 5 points beyond the left edge.
        EXPECT_EQ(readPixel(275, 325), c.topLeft) << c.what;
        EXPECT_EQ(readPixel(325, 325), c.topRight) << c.what;
        EXPECT_EQ(readPixel(275, 275), c.bottomLeft) << c.what;
        EXPECT_EQ(readPixel(325, 275), c.bottomRight) << c.what;
        EXPECT_EQ(readPixel(245, 300), Rgba8(0, 0, 0, 0)) << c.what; // outside
    }
}

TEST_F(SpriteTest, OpacityBlendsByTheTexturesPremultiplication) {
    for (bool premultiplied : {true, false}) {
        clearScreen(kBlue);
        Sprite* s = Sprite::createWithTexture(makeTexture({kWhite}, 1, 1, premultiplied));
        ASSERT_NE(s, nullptr);
        // The sprite takes both settings from its texture. They must agree: premultiplied blending
        // adds the source colour as it is, so opacity has to be multiplied into the colour
        // beforehand.
        EXPECT_EQ(s->getBlendFunc(),
                  premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED);
        EXPECT_EQ(s->isOpacityModifyRGB(), premultiplied);
        s->setScale(20);
        s->setPosition(50, 50);
        // 128 of 255 is about 0.502. Premultiplied, the source is (128, 0, 0, 128) and blue keeps
        // 255 * 0.498 = 127, as does alpha, giving 128 + 127 = 255. Straight, the source alpha is
        // scaled by itself to 64, and 64 + 127 = 191.
        s->setOpacity(128);
        s->setColor(Rgb8(255, 0, 0));
        drawNode(s);
        // Half-transparent red over opaque blue, either way. (Straight blending also scales the
        // destination alpha: 0.5 * 0.5 + 1 * 0.5.)
        Rgba8 px = readPixel(50, 50);
        EXPECT_TRUE(colorNear(px, Rgba8(128, 0, 127, premultiplied ? 255 : 191)))
            << px << " premultiplied " << premultiplied;
    }
}

TEST_F(SpriteTest, TwoThousandSpritesOfOneTextureAreOneDrawCall) {
    Texture2D* a = makeTexture({kRed}, 1, 1);
    Texture2D* b = makeTexture({kGreen}, 1, 1);
    Node* root = Node::create();
    // Plain pointers for later access; the children are kept alive by root.
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = Sprite::createWithTexture(a);
        s->setScale(6);
        // A grid of 100 columns and 20 rows, 13 points apart. The sprites are 6 points wide and
        // never overlap, so each sample shows one sprite only.
        s->setPosition(float(10 + (i % 100) * 13), float(10 + (i / 100) * 13));
        root->addChild(s);
        sprites.push_back(s);
    }
    Renderer& r = Renderer::instance();
    r.clear();
    drawNode(root);
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    // Six vertices for each sprite, two triangles with no shared corners: 12000 in all.
    EXPECT_EQ(r.getDrawnVertices(), 2000u * 6);
    EXPECT_EQ(readPixel(10, 10), kRed);

    // The runs are sprites 0 to 999, sprite 1000 alone, and 1001 to 1999. Drawing order has to be
    // kept, so the outer two can't be joined. Index 1000 is column 0 of row 10, at (10, 140).
    sprites[1000]->setTexture(b); // one texture change in the middle splits the run in three
    r.clear();
    drawNode(root);
    EXPECT_EQ(r.getDrawnBatches(), 3u);
    EXPECT_EQ(readPixel(10, 10 + 10 * 13), kGreen);

    // The shared texture comes back first, so that only the program state can cause the next
    // split. The new state uses the same program as the others, which shows that states are told
    // apart by object and not by program.
    sprites[1000]->setTexture(a);
    sprites[1000]->setProgramState(ProgramState::create(sprites[0]->getProgram()));
    r.clear();
    drawNode(root);
    EXPECT_EQ(r.getDrawnBatches(), 3u); // a program state of its own splits it too
}

TEST_F(SpriteTest, WithoutTextureTheRectangleShowsTheColourAndBadFilesGiveNull) {
    Sprite* plain = Sprite::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), nullptr);
    // The state is the one shared through the cache, not one made for this sprite.
    EXPECT_EQ(plain->getProgramState(),
              ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP));
    // The opposite case to plain: a texture, but an empty rectangle. Either way there is no area,
    // and no draw call may be spent.
    Sprite* zero = Sprite::createWithTexture(makeTexture({kRed}, 1, 1), Rect(0, 0, 0, 0));
    Renderer& r = Renderer::instance();
    r.clear();
    drawNode(plain); // no rectangle yet
    drawNode(zero);
    EXPECT_EQ(r.getDrawnBatches(), 0u);

    // The rectangle alone gives the sprite its size. Centred on (100, 100), it covers x 85 to 115
    // and y 90 to 110, so 112 is inside across but outside upwards.
    plain->setTextureRect(Rect(0, 0, 30, 20));
    plain->setColor(Rgb8(0, 0, 255));
    plain->setPosition(100, 100);
    drawNode(plain);
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    EXPECT_EQ(readPixel(100, 100), kBlue);
    EXPECT_EQ(readPixel(112, 100), kBlue);
    EXPECT_EQ(readPixel(100, 112), Rgba8(0, 0, 0, 0));

    LogCapture log;
    // A file that can't be loaded and an empty name both give null and not a sprite without
    // texture, so callers have to check the result.
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_TRUE(log.contains("cannot load"));
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetAndFlipsMirrorIt) {
    Texture2D* tex = makeTexture({kRed, kGreen, kBlue, kWhite}, 2, 2);
    // The red texel, trimmed out of a 2 x 2 picture where it sat at the top right.
    SpriteFrame* frame = SpriteFrame::create(tex, Rect(0, 0, 1, 1), false, Vec2(0.5f, 0.5f), Size(2, 2));
    ASSERT_NE(frame, nullptr);
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    // Layout goes by the untrimmed size, although only one texel is drawn.
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    s->setScale(50);
    s->setPosition(300, 300);
    drawNode(s);
    // Scaled by 50, the picture covers 250 to 350 both ways and the red part 300 to 350. The
    // trimmed rest draws nothing.
    EXPECT_EQ(readPixel(325, 325), kRed);
    EXPECT_EQ(readPixel(275, 275), Rgba8(0, 0, 0, 0));

    clearScreen();
    // A flip mirrors the offset as well as the texels: the red part moves to x 250 to 300 and
    // keeps its height.
    s->setFlippedX(true);
    drawNode(s);
    EXPECT_EQ(readPixel(275, 325), kRed);
    EXPECT_EQ(readPixel(325, 325), Rgba8(0, 0, 0, 0));

    LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_TRUE(log.contains("no sprite frame"));
}

TEST_F(SpriteTest, ChildrenDrawWithTheirParentsTransformAndCascadedOpacity) {
    // 400 texels make it 20 x 20, so its own space starts at its lower left corner, (190, 190).
    // That is why the child's (10, 40) lands at (200, 230).
    Sprite* parent = Sprite::createWithTexture(makeTexture(std::vector<Rgba8>(400, kRed), 20, 20));
    parent->setPosition(200, 200); // covers (190, 190)-(210, 210)
    // Left texel green, right blue; 20 x 10 points once scaled, then turned a quarter clockwise.
    Sprite* turned = Sprite::createWithTexture(makeTexture({kGreen, kBlue}, 2, 1));
    turned->setScale(10);
    // Positive angles turn clockwise, which brings the left end to the top. The child then covers
    // x 195 to 205 and y 220 to 240; unturned it would reach from 190 to 210 and cover the sample
    // at 193.
    turned->setRotation(90);
    turned->setPosition(10, 40); // parent space: its centre lands at (200, 230)
    parent->addChild(turned);
    // Opacity cascades from a plain node to its sprite child.
    Node* fader = Node::create();
    fader->setCascadeOpacityEnabled(true);
    fader->setOpacity(128);
    Sprite* faded = Sprite::createWithTexture(makeTexture({kWhite}, 1, 1));
    faded->setScale(10);
    faded->setPosition(400, 200);
    fader->addChild(faded);
    Node* root = Node::create();
    root->addChild(parent);
    root->addChild(fader);
    // The cascaded value is known before any draw.
    EXPECT_EQ(faded->getDisplayedOpacity(), 128);

    drawNode(root);
    EXPECT_EQ(readPixel(200, 200), kRed);
    EXPECT_EQ(readPixel(200, 236), kGreen); // the left end is on top now
    EXPECT_EQ(readPixel(200, 224), kBlue);
    EXPECT_EQ(readPixel(193, 230), Rgba8(0, 0, 0, 0)); // 10 points wide after turning
    // White at opacity 128 with premultiplied colour is 128 in all four channels, and the cleared
    // surface adds nothing.
    EXPECT_TRUE(colorNear(readPixel(400, 200), Rgba8(128, 128, 128, 128))) << readPixel(400, 200);
}

namespace {
// Draws as a sprite, after reading the model-view on top of the matrix stack, as custom drawing may.
class StackReadingSprite : public Sprite {
  public:
    // The new object's one reference goes to the pool, so the caller has to add the sprite to a
    // parent, or retain it, before the pool drains.
    static StackReadingSprite* create(Texture2D* texture) {
        auto* s = new StackReadingSprite();
        s->initWithTexture(texture);
        s->autorelease();
        return s;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        // Copied before the base class draws, so it is the matrix the stack holds on entry.
        seenTop = renderer->getMatrixStack().top(MatrixStackType::ModelView);
        ++draws;
        Sprite::draw(renderer, transform, flags);
    }
    Mat4 seenTop;
    int draws = 0;
};
} // namespace

TEST_F(SpriteTest, ChildlessSpritesDrawAsAnyNodeAndSubclassesFindTheirMatrixOnTheStack) {
    Texture2D* red = makeTexture({kRed}, 1, 1);
    Node* root = Node::create();
    // Each sprite becomes 10 x 10 at height 100 in root's space; root's own offset of 50 then puts
    // it at 150 on the surface.
    auto add = [&](Sprite* s, float x) {
        s->setScale(10);
        s->setPosition(x, 100);
        root->addChild(s);
        return s;
    };
    Sprite* moved = add(Sprite::createWithTexture(red), 100);
    Sprite* hidden = add(Sprite::createWithTexture(red), 200);
    hidden->setVisible(false);
    Sprite* otherCamera = add(Sprite::createWithTexture(red), 300);
    // Stays out of every frame below, as the vertex counts show. Unlike hidden, it is still
    // visible; only its mask keeps it out.
    otherCamera->setCameraMask(2);
    Sprite* parent = add(Sprite::createWithTexture(red), 400);
    // The cast holds because add() returns the very pointer it was given.
    auto* custom = static_cast<StackReadingSprite*>(add(StackReadingSprite::create(red), 500));
    root->setPosition(0, 50);

    Renderer& r = Renderer::instance();
    // The frames run in order on one scene and changes pile up: moved is still at x = 130 in the
    // last frame. Empty braces as a colour mean that the cleared surface shows.
    struct Frame {
        const char* what;
        std::function<void()> change;
        unsigned quads;
        std::vector<std::pair<Vec2, Rgba8>> pixels;
    } frames[] = {
        {"first",
         [] {},
         3,
         {{{100, 150}, kRed}, {{200, 150}, {}}, {{300, 150}, {}}, {{400, 150}, kRed}, {{500, 150}, kRed}}},
        {"moved", [&] { moved->setPosition(130, 100); }, 3, {{{100, 150}, {}}, {{130, 150}, kRed}}},
        {"a child added",
         [&] {
             Sprite* child = Sprite::createWithTexture(makeTexture({kGreen}, 1, 1));
             // The parent's content is 1 x 1 with its centre at (0.5, 0.5). Its scale of 10 also
             // applies to the child, which therefore appears at (400, 180).
             child->setPosition(0.5f, 3.5f); // three of the parent's points (30 pixels) above its centre
             parent->addChild(child);
         },
         4,
         {{{400, 150}, kRed}, {{400, 180}, kGreen}}},
        {"shown again, parent moved",
         [&] {
             // Now five quads: moved, hidden, parent, its child and custom. Root's new offset
             // lifts them all by 10, so a matrix kept from the frame before would show in the
             // samples.
             hidden->setVisible(true);
             root->setPosition(0, 60);
         },
         5,
         {{{200, 160}, kRed}, {{130, 160}, kRed}, {{400, 190}, kGreen}, {{500, 160}, kRed}}},
    };
    for (const Frame& f : frames) {
        f.change();
        clearScreen();
        r.clear();
        drawNode(root);
        // Counting quads catches what the samples can't, such as a sprite drawn twice in the same
        // place.
        EXPECT_EQ(r.getDrawnVertices(), f.quads * 6) << f.what;
        for (const auto& [at, colour] : f.pixels)
            EXPECT_EQ(readPixel(int(at.x), int(at.y)), colour) << f.what << " at " << at.x << ", " << at.y;
        // A subclass that reads the stack must find its own model-view there, not its parent's or
        // that of a sprite drawn before it.
        EXPECT_EQ(custom->seenTop, custom->getModelViewTransform()) << f.what;
    }
    // One draw for each of the four frames, none left out or repeated.
    EXPECT_EQ(custom->draws, 4);
}
