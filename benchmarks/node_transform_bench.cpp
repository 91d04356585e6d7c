// The CPU side of visiting a 2D scene: 2,000 moving (and some turned, scaled) nodes under one
// root, transforms recomputed every frame, nothing drawn. This is the path the affine short
// products of node transforms serve; the full sprite frame with GL is in render_bench.cpp.
#include "engine/base/RefCounted.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace eng;

namespace {

constexpr int kNodes = 2000;

// Arg 0: nodes only move; arg 1: they also turn and scale every frame.
void BM_Visit2000MovingNodes(benchmark::State& st) {
    RefPtr<Node> root(Node::create());
    root->setPosition(10, 20);
    std::vector<Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        n->setContentSize(Size(8, 8));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        root->addChild(n);
        nodes.push_back(n);
    }
    Renderer& r = Renderer::instance();
    const bool turn = st.range(0) != 0;
    int frame = 0;
    for (auto _ : st) {
        for (int i = 0; i < kNodes; ++i) {
            const float t = static_cast<float>(frame) * 0.02f + static_cast<float>(i) * 0.1f;
            Node* n = nodes[static_cast<size_t>(i)];
            n->setPosition(64.0f + static_cast<float>(i % 50) * 25.0f + 10.0f * std::cos(t),
                           44.0f + static_cast<float>(i / 50) * 17.0f + 10.0f * std::sin(t));
            if (turn) {
                n->setRotation(static_cast<float>(frame % 360));
                n->setScale(1.0f + 0.001f * static_cast<float>(frame % 100));
            }
        }
        root->visit(&r, Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(nodes.back()->getModelViewTransform().m[12]);
        ++frame;
    }
}
BENCHMARK(BM_Visit2000MovingNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
