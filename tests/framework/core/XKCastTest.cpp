// Remembered casts answer what dynamic_cast answers, for every dynamic type and on every call.
#include "framework/core/XKCast.h"

#include <gtest/gtest.h>

namespace {

struct Body { // stands for the engine node
    virtual ~Body() = default;
    int body = 1;
};
struct Mixin { // stands for the framework mixin, a second base at an offset
    virtual ~Mixin();
    int mixin = 2;
};
struct Both : Body, Mixin {
    int both = 3;
};
struct Derived : Both {
    double more = 4;
};

// What the mixin's destructor saw of the body, asked the remembered way and the plain way.
struct Seen {
    Body* remembered = nullptr;
    Body* plain = nullptr;
} seenInDestructor;

Mixin::~Mixin() {
    seenInDestructor.remembered = xkCast<Body>(this);
    seenInDestructor.plain = dynamic_cast<Body*>(this);
}

TEST(XKCast, AnswersAsDynamicCastDoesForEveryTypeAndEveryCall) {
    Body plain;
    Both both;
    Derived derived;
    Body* bodies[] = {&plain, &both, &derived, &both, &plain, &derived};
    for (int round = 0; round < 2; ++round)
        for (Body* b : bodies) {
            EXPECT_EQ(xkCast<Mixin>(b), dynamic_cast<Mixin*>(b));
            EXPECT_EQ(xkCast<Both>(b), dynamic_cast<Both*>(b));
            EXPECT_EQ(xkCast<Derived>(b), dynamic_cast<Derived*>(b));
            if (Mixin* m = dynamic_cast<Mixin*>(b)) {
                EXPECT_EQ(xkCast<Body>(m), b);
            }
        }
    EXPECT_NE(static_cast<void*>(xkCast<Mixin>(bodies[1])), static_cast<void*>(bodies[1])); // really moved
    EXPECT_EQ(xkCast<Mixin>(static_cast<Body*>(nullptr)), nullptr);
}

TEST(XKCast, APartlyDestroyedObjectGetsItsPartialTypesAnswer) {
    auto* both = new Both();
    Mixin* m = both;
    ASSERT_EQ(xkCast<Body>(m), static_cast<Body*>(both)); // the whole object's answer, remembered
    seenInDestructor.remembered = seenInDestructor.plain = static_cast<Body*>(both);
    delete both; // the mixin's destructor runs on a bare mixin: no body any more
    EXPECT_EQ(seenInDestructor.plain, nullptr);
    EXPECT_EQ(seenInDestructor.remembered, nullptr);
}

} // namespace
