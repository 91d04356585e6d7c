// One frame of 20 skeletons of 30 bones each: animation state step, pose and world transforms.
// Also the skeleton reader on the same file (parse + build).
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SkeletonRuntime.h"
#include "support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 30 bones (a root and a tree of 29, each with a region on its own slot) and a looping animation
// that rotates and moves every bone with Bezier curves, plus a colour key per slot.
std::string makeSkeletonJson() {
    std::string s = "{\"skeleton\":{\"hash\":\"bench\"},\"bones\":[{\"name\":\"b0\"}";
    for (int i = 1; i < 30; ++i)
        s += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string((i - 1) / 2) +
             "\",\"length\":20,\"x\":20,\"rotation\":" + std::to_string(i * 7) + "}";
    s += "],\"slots\":[";
    for (int i = 0; i < 30; ++i)
        s += std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"b" + std::to_string(i) +
             "\",\"attachment\":\"r\"}";
    s += "],\"skins\":{\"default\":{";
    for (int i = 0; i < 30; ++i)
        s += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\":{\"r\":{\"x\":10,\"width\":20,\"height\":10}}";
    s += "}},\"animations\":{\"move\":{\"bones\":{";
    for (int i = 0; i < 30; ++i)
        s += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
             "\":{\"rotate\":[{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]},{\"time\":0.5,\"angle\":30},{\"time\":"
             "1,\"angle\":0}],"
             "\"translate\":[{\"time\":0,\"x\":0,\"y\":0,\"curve\":[0.1,0.4,0.6,0.9]},{\"time\":1,\"x\":5,\"y\":3}]}";
    s += "},\"slots\":{";
    for (int i = 0; i < 30; ++i)
        s += std::string(i ? "," : "") + "\"s" + std::to_string(i) +
             "\":{\"color\":[{\"time\":0,\"color\":\"ffffffff\"},{\"time\":1,\"color\":\"ff8080ff\"}]}";
    s += "}}}}";
    return s;
}

const char kAtlas[] =
    "\npage.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr\n  rotate: false\n"
    "  xy: 0, 0\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n  index: -1\n";

struct Scene {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    std::vector<std::unique_ptr<skel::Skeleton>> skeletons;
    std::vector<std::unique_ptr<skel::AnimationState>> states;
    Scene() {
        atlas = skel::Atlas::createFromText(kAtlas, sizeof kAtlas - 1, "");
        skel::SkeletonJson json(atlas.get());
        const std::string text = makeSkeletonJson();
        data = json.readSkeletonData(text.data(), text.size());
        for (int i = 0; data && i < 20; ++i) {
            skeletons.emplace_back(new skel::Skeleton(*data));
            states.emplace_back(new skel::AnimationState(*data));
            states.back()->setAnimation(0, "move", true)->time = i * 0.05f;
        }
    }
};

void BM_Update20Skeletons30Bones(benchmark::State& st) {
    Scene scene;
    if (!scene.data) {
        st.SkipWithError("skeleton not read");
        return;
    }
    for (auto _ : st) {
        for (size_t i = 0; i < scene.skeletons.size(); ++i) {
            scene.states[i]->update(1.f / 60);
            scene.states[i]->apply(*scene.skeletons[i]);
            scene.skeletons[i]->updateWorldTransform();
        }
        benchmark::DoNotOptimize(scene.skeletons[0]->bones().back()->worldX);
    }
}
BENCHMARK(BM_Update20Skeletons30Bones)->Unit(benchmark::kMicrosecond);

// World vertices of every region of the 20 skeletons (what drawing computes before batching).
void BM_WorldVertices20Skeletons(benchmark::State& st) {
    Scene scene;
    if (!scene.data) {
        st.SkipWithError("skeleton not read");
        return;
    }
    float v[8];
    for (auto _ : st) {
        for (auto& sk : scene.skeletons)
            for (skel::Slot* slot : sk->drawOrder())
                if (auto* a = slot->attachment(); a && a->type() == skel::AttachmentType::Region) {
                    static_cast<skel::RegionAttachment*>(a)->computeWorldVertices(slot->bone, v);
                    benchmark::DoNotOptimize(v[0]);
                }
    }
}
BENCHMARK(BM_WorldVertices20Skeletons)->Unit(benchmark::kMicrosecond);

// Drawing of 20 skeleton nodes: world vertices, colours, quads and queued commands (no GL: the
// renderer's queue is dropped after each frame; the page texture is a texture object never uploaded).
// A headless context is made so the quads' default program exists.
void BM_Draw20Skeletons(benchmark::State& st) {
    if (!bench::smallContext()) {
        st.SkipWithError("no GL context");
        return;
    }
    skel::setPageTextureHook([](skel::AtlasPage& page, const std::string&) { page.texture = new eng::Texture2D(); });
    skel::setPageDisposeHook([](skel::AtlasPage& page) {
        if (page.texture) page.texture->release();
    });
    {
        Scene scene;
        if (!scene.data) {
            st.SkipWithError("skeleton not read");
            return;
        }
        std::vector<eng::RefPtr<skel::SkeletonNode>> nodes;
        for (int i = 0; i < 20; ++i) {
            nodes.emplace_back(skel::SkeletonNode::createWithData(scene.data.get()));
            nodes.back()->setAnimation(0, "move", true);
            nodes.back()->update(i * 0.05f);
        }
        eng::Renderer& r = eng::Renderer::instance();
        for (auto _ : st) {
            for (auto& n : nodes)
                n->draw(&r, eng::Mat4::IDENTITY, 0);
            r.reset();
        }
    }
    skel::setPageTextureHook(nullptr);
    skel::setPageDisposeHook(nullptr);
}
BENCHMARK(BM_Draw20Skeletons)->Unit(benchmark::kMicrosecond);

void BM_ReadSkeleton30Bones(benchmark::State& st) {
    auto atlas = skel::Atlas::createFromText(kAtlas, sizeof kAtlas - 1, "");
    const std::string text = makeSkeletonJson();
    for (auto _ : st) {
        skel::SkeletonJson json(atlas.get());
        auto data = json.readSkeletonData(text.data(), text.size());
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ReadSkeleton30Bones)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
