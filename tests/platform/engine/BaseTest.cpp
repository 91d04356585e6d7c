#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/base/SharedName.h"
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>

#include <climits>
#include <thread>
#include <vector>

using namespace eng;

namespace {
struct Counted : RefCounted {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;
} // namespace

TEST(RefCounting, AutoreleasePoolDropsCreatorReference) {
    auto* a = new Counted();
    // The pool takes over the creator's reference, so the count stays 1 here. The retain makes it
    // 2, the drain takes the pool's share back to 1, and the final release destroys the object.
    a->autorelease();
    a->retain();
    EXPECT_EQ(a->getReferenceCount(), 2u);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(RefCounting, RefVectorHoldsOneReferencePerSlot) {
    auto* a = new Counted();
    {
        RefVector<Counted> v;
        v.pushBack(a);
        v.pushBack(a);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        RefVector<Counted> copy = v;
        EXPECT_EQ(a->getReferenceCount(), 5u);
        // Erasing drops one slot, not every slot holding the object. What remains is one reference
        // in v, two in the copy and the creator's own, which makes 4; the end of the block takes
        // away three.
        v.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 4u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

namespace {
template <size_t N> struct Sized : RefCounted { char payload[N]; };
// The bytes a block of T is kept as.
template <class T> constexpr size_t keptAs() { return (sizeof(T) + 15) / 16 * 16; }
} // namespace

// A freed object's block goes to the next object of its size on the same thread; large objects and
// blocks beyond the thread's allowance go back to the heap, and a thread's blocks go when it ends.
TEST(RefCounting, FreedBlocksServeTheNextObjectOfTheirSize) {
    // On a thread of its own, whose kept blocks start empty: what the tests before left kept on this
    // thread would serve the objects made here first.
    bool keeps = true;
    std::thread([&keeps] {
        const size_t before = RefCounted::keptBlockBytes();
        auto* a = new Sized<200>();
        void* where = a;
        a->release();
        if (RefCounted::keptBlockBytes() == before) {
            keeps = false;
            return;
        }
        EXPECT_EQ(RefCounted::keptBlockBytes(), before + keptAs<Sized<200>>());
        auto* b = new Sized<200>();
        EXPECT_EQ(static_cast<void*>(b), where);
        EXPECT_EQ(RefCounted::keptBlockBytes(), before);
        auto* other = new Sized<400>(); // another size does not take it
        b->release();
        auto* c = new Sized<400>();
        EXPECT_NE(static_cast<void*>(c), where);
        c->release();
        other->release();

        const size_t kept = RefCounted::keptBlockBytes();
        (new Sized<4000>())->release();
        EXPECT_EQ(RefCounted::keptBlockBytes(), kept);

        // A reference vector's storage is kept the same way, and serves the next vector of its size.
        const void* storage = nullptr;
        {
            RefVector<Sized<200>> list;
            list.reserve(5);
            storage = list.data().data();
        }
        EXPECT_EQ(RefCounted::keptBlockBytes(), kept + 48); // five pointers, in a block of 48
        {
            RefVector<Sized<200>> list;
            list.reserve(5);
            EXPECT_EQ(static_cast<const void*>(list.data().data()), storage);
        }

        // Twelve MiB freed at once: the thread keeps at most four.
        std::vector<Sized<1000>*> many;
        for (int i = 0; i < 12 * 1024; ++i)
            many.push_back(new Sized<1000>());
        for (auto* m : many)
            m->release();
        EXPECT_LE(RefCounted::keptBlockBytes(), size_t{4} << 20);
        EXPECT_GT(RefCounted::keptBlockBytes(), size_t{3} << 20);

        // Objects made here and freed on a worker: the worker keeps their blocks until it ends.
        std::vector<Sized<48>*> handed;
        for (int i = 0; i < 100; ++i)
            handed.push_back(new Sized<48>());
        size_t keptThere = 0;
        std::thread([&] {
            for (auto* h : handed)
                delete h;
            keptThere = RefCounted::keptBlockBytes();
        }).join();
        EXPECT_EQ(keptThere, 100 * keptAs<Sized<48>>());
    }).join();
    if (!keeps) GTEST_SKIP() << "this build keeps no blocks (address sanitizer)";
}

// Equal names share one copy, from any thread; the copy outlives every holder.
TEST(SharedName, EqualNamesShareOneCopy) {
    // The name is put together at run time so that its characters lie elsewhere than the
    // literal's. Only a lookup by content can then give both the same copy.
    std::string built = "images/";
    built += "a_file_name_long_enough.png";
    const SharedName a("images/a_file_name_long_enough.png");
    SharedName b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b, "");
    b = built;
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, built);
    EXPECT_NE(a, SharedName("images/another.png"));
    // The cast selects the assignment from a C string. Null gives the empty name, which has one
    // shared copy too.
    b = static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(&b.str(), &SharedName().str());

    // Names alike in length and ending, asked in turn, each keep their own copy; so do short ones.
    const char* alike[] = {"left/button.png", "rite/button.png", "a", "b", "ab"};
    const std::string* first[5] = {};
    // The first round records the addresses and the later rounds compare with them. Taking the
    // names in turn would expose a lookup that tells them apart by length or ending alone.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 5; ++i) {
            const std::string& kept = SharedName::keep(alike[i]);
            EXPECT_EQ(kept, alike[i]);
            if (round == 0) first[i] = &kept;
            EXPECT_EQ(&kept, first[i]);
        }

    const std::string* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& where : seen)
        threads.emplace_back([&where] { where = &SharedName::keep("threads/one_name_for_all.png"); });
    for (auto& t : threads)
        t.join();
    for (const std::string* where : seen)
        EXPECT_EQ(where, &SharedName::keep("threads/one_name_for_all.png"));
}

TEST(Math, RectContainsEdgesAndIntersects) {
    Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.containsPoint({10, 20}));
    // The far edges belong to the rectangle: x runs from 10 to 40 and y from 20 to 60, both ends
    // included. Rectangles that share just a corner therefore intersect.
    EXPECT_TRUE(r.containsPoint({40, 60}));
    EXPECT_FALSE(r.containsPoint({40.01f, 60}));
    EXPECT_TRUE(r.intersectsRect(Rect(40, 60, 5, 5)));
    EXPECT_EQ(r.intersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10));
    EXPECT_EQ(r.intersection(Rect(100, 100, 1, 1)), Rect::ZERO);
}

TEST(Math, AffineBoxAroundMappedCornersAndInverse) {
    // The step added last acts on a point first. The quarter turn maps the box to x -20..0 and y
    // 0..10, and the translation then moves it to x 80..100 and y 50..60.
    AffineTransform t = AffineTransform::IDENTITY.translate(100, 50).rotate(kPi / 2);
    Rect box = t.applyRect(Rect(0, 0, 10, 20));
    EXPECT_NEAR(box.origin.x, 80, 1e-4);
    EXPECT_NEAR(box.origin.y, 50, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
    Vec2 p = t.invert().apply(t.apply({3, 7}));
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 7, 1e-4);
}

TEST(Math, Mat4InverseAndAffineAgree) {
    AffineTransform t = AffineTransform::IDENTITY.translate(5, -3).rotate(0.3f).scale(2, 0.5f);
    Mat4 m = Mat4::fromAffine(t);
    Vec3 a = m.transformPoint({4, 9, 0});
    Vec2 b = t.apply({4, 9});
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    Mat4 id = m * m.inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[i], Mat4::IDENTITY.m[i], 1e-5);
    EXPECT_EQ(Rgb8::GRAY, Rgb8(166, 166, 166));
}

TEST(ValueType, ConversionsAndContainers) {
    Value v("42");
    EXPECT_EQ(v.asInt(), 42);
    EXPECT_FLOAT_EQ(Value(2.5).asFloat(), 2.5f);
    EXPECT_TRUE(Value("true").asBool());
    Value m;
    // Asking an empty value for its map turns it into one, so the entry can be written directly. A
    // value that already holds a number gives an empty map instead.
    m.asValueMap()["a"] = Value(ValueVector{Value(1), Value("x")});
    Value copy = m;
    EXPECT_EQ(copy.asValueMap().at("a").asValueVector().at(1).asString(), "x");
    EXPECT_EQ(copy, m);
    EXPECT_TRUE(Value(3).asValueMap().empty());
}

TEST(ValueType, IntegersSaturateAtTheIntRange) {
    // Converting an out-of-range or NaN floating-point number to int is undefined in C++, so these
    // need cases of their own. Fractions are cut towards zero: -2.9 gives -2, not -3.
    const struct {
        Value value;
        int expected;
    } cases[] = {
        {Value(3e9), INT_MAX},
        {Value(-3e9), INT_MIN},
        {Value(std::nan("")), 0},
        {Value(1e30f), INT_MAX},
        {Value(-2.9), -2},
        {Value("99999999999"), INT_MAX},
        {Value("-99999999999"), INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.asInt(), c.expected) << c.value.asString();
}

TEST(ClockTest, VirtualClockSixtyFramesAreOneSecond) {
    clock::installVirtual(1000);
    int64_t start = clock::nowUs();
    // A sixtieth of a second is no whole number of microseconds: 60 steps of 16666 fall 40 short
    // and 60 of 16667 run 20 over. The steps must vary to add up to exactly 1000000.
    for (int i = 0; i < 60; ++i)
        clock::advanceUs(clock::nextFrameStepUs());
    EXPECT_EQ(clock::nowUs() - start, 1000000);
    EXPECT_EQ(clock::nowMs(), 2000);
    clock::uninstallVirtual();
}

TEST(LogTest, CaptureSeesFormattedLines) {
    LogCapture cap;
    logPrint(LogPriority::Debug, "XKUtils", "%s: %s", "fn", "missing");
    EXPECT_TRUE(cap.contains("fn: missing", "XKUtils"));
    EXPECT_FALSE(cap.contains("fn: missing", "other"));
}
