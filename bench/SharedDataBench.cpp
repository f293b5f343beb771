// The editor's bitmap cache: the first decode of the whole set, one
// brightness pass over it as the cache's thread runs it, the memory the set
// holds however many instances share it, and what a processor costs to make
// and delete (a host's scan, a headless render) with a brightness stored in
// the settings file.
//
//   build/tests/bench/tarsel2_bench --benchmark_filter='ImageSet|ProcessorLife' --benchmark_counters_tabular=true
//
// Run ImageSetMemory in a process of its own (after other benchmarks the
// allocator reuses memory they freed, and the resident count drops).

#include "effect/Tarsel2.h"
#include "tests/support/DocumentsRoot.h"
#include "tests/support/ResidentMemory.h"
#include "ui/SharedData.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double mebibyte = 1024.0 * 1024.0;

void pumpUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void ImageSetDecode (benchmark::State& state)
{
    std::shared_ptr<SharedData::Images> images;

    for (auto _ : state)
        images = SharedData::loadImages();

    state.counters["pixel_MiB"] = (double) images->getPixelBytes() / mebibyte;
}

// The pixel work of one pass, on a freshly decoded set each time.
void ImageSetAdjust (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto images = SharedData::loadImages();
        state.ResumeTiming();
        SharedData::adjustImages (*images, 0.25f, -0.2f);
        benchmark::DoNotOptimize (images->backgroundImage.getPixelAt (10, 10));
    }
}

// A whole pass as the editor sees it: a request, the cache's thread decoding
// and adjusting a private set, the swap on the message thread.
void ImageSetBackgroundPass (benchmark::State& state)
{
    auto cache = std::make_shared<SharedData> ("Bench");
    cache->getImages();
    float brightness = 0.1f;

    for (auto _ : state)
    {
        brightness = -brightness;
        cache->setImageAdjustment (brightness, 0.2f);
        pumpUntil ([&] { return ! cache->isAdjusting(); });
    }
}

// One set however many instances: eight processors, each editor asking.
void ImageSetMemory (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto before = testsupport::residentBytes();
        std::vector<std::unique_ptr<Tarsel2>> processors;
        std::vector<std::shared_ptr<const SharedData::Images>> editors;

        for (int i = 0; i < 8; ++i)
            processors.push_back (std::make_unique<Tarsel2>());

        const auto withoutEditors = testsupport::residentBytes();

        for (auto& p : processors)
            editors.push_back (p->getSharedData().getImages());

        const auto withEditors = testsupport::residentBytes();
        state.counters["sets"] = (double) SharedData::getDecodeCount();
        state.counters["pixel_MiB"] = (double) editors.front()->getPixelBytes() / mebibyte;
        state.counters["resident_8_processors_MiB"] = (double) (withoutEditors - before) / mebibyte;
        state.counters["resident_8_editors_images_MiB"] = (double) (withEditors - withoutEditors) / mebibyte;

        // During a pass: the published set and one private one.
        auto& cache = processors.front()->getSharedData();
        std::int64_t peak = 0;
        cache.setImageAdjustment (0.3f, 0.1f);

        while (cache.isAdjusting())
        {
            peak = std::max (peak, testsupport::residentBytes());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        state.counters["resident_peak_in_pass_MiB"] = (double) (peak - withoutEditors) / mebibyte;
    }
}

// Making and deleting a processor with a brightness and a contrast stored in
// the settings: arg 0 with no editor anywhere in the process, arg 1 while
// another instance's editor holds the decoded images.
void ProcessorLifeWithStoredLook (benchmark::State& state)
{
    const testsupport::ScopedDocumentsRoot root;
    root.settingsFolder().createDirectory();
    root.settingsFolder().getChildFile ("Tarsel2.mvs").replaceWithText ("<?xml version=\"1.0\"?>\r\n<Tarsel2_GLOBAL_SETTINGS Brightness=\"0.2\" Contrast=\"-0.15\"/>");

    std::unique_ptr<Tarsel2> open;

    if (state.range (0) == 1)
    {
        open = std::make_unique<Tarsel2>();
        open->getSharedData().getImages();
    }

    const int decodes = SharedData::getDecodeCount();

    for (auto _ : state)
    {
        auto p = std::make_unique<Tarsel2>();
        benchmark::DoNotOptimize (p.get());
        p.reset();
    }

    state.counters["decodes_meanwhile"] = (double) (SharedData::getDecodeCount() - decodes);
}
} // namespace

BENCHMARK (ImageSetDecode)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ImageSetAdjust)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ImageSetBackgroundPass)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (ImageSetMemory)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (ProcessorLifeWithStoredLook)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (40)->UseRealTime();
