// World-space quads: every corner's bits as the plain sum m0 * x + m4 * y + m12 (and so on) gives
// them, colours and texture coordinates copied bit for bit.
#include "engine/render/QuadTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

using namespace eng;

namespace {

QuadVertex expected(const QuadVertex& v, const Mat4& t) {
    const float* m = t.m;
    QuadVertex r = v;
    r.x = m[0] * v.x + m[4] * v.y + m[12];
    r.y = m[1] * v.x + m[5] * v.y + m[13];
    r.z = m[2] * v.x + m[6] * v.y + m[14];
    return r;
}

bool sameBits(const QuadVertex& a, const QuadVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(QuadTransformTest, CornersTakeThePlainSumsBitsAndTheRestIsCopied) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-800.0f, 800.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // Colours whose bytes read as a float are a NaN, an infinity, a denormal, zero.
    const Rgba8 colours[] = {Rgba8::WHITE,      Rgba8(0, 0, 128, 255), Rgba8(0, 0, 128, 127),
                             Rgba8(1, 0, 0, 0), Rgba8(0, 0, 0, 0),     Rgba8(255, 255, 191, 127)};
    std::vector<Quad> in(64), out(64);
    for (int round = 0; round < 200; ++round) {
        Mat4 t;
        for (float& e : t.m)
            e = d(rng) / 100;
        if (round % 3 == 0) { // a 2D one, with the zeros of a node that is not turned
            t = Mat4::IDENTITY;
            t.m[0] = d(rng) / 100, t.m[5] = d(rng) / 100;
            t.m[1] = round % 2 ? -0.0f : 0.0f;
            t.m[12] = d(rng), t.m[13] = d(rng);
        }
        for (Quad& q : in)
            for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                v->x = rng() % 7 == 0 ? -0.0f : d(rng);
                v->y = rng() % 7 == 0 ? inf : d(rng);
                v->z = d(rng); // not read: corners are in the node's plane
                v->color = colours[rng() % std::size(colours)];
                v->u = d(rng), v->v = d(rng);
            }
        transformQuads(in.data(), in.size(), t, out.data());
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_TRUE(sameBits(out[i].bl, expected(in[i].bl, t))) << "round " << round << " quad " << i;
            ASSERT_TRUE(sameBits(out[i].br, expected(in[i].br, t))) << "round " << round << " quad " << i;
            ASSERT_TRUE(sameBits(out[i].tl, expected(in[i].tl, t))) << "round " << round << " quad " << i;
            ASSERT_TRUE(sameBits(out[i].tr, expected(in[i].tr, t))) << "round " << round << " quad " << i;
        }
    }
}
