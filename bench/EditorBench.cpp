// The editor on the message thread: opening it (the first time in the
// process, when the bitmaps are decoded, and again), one refresh tick with
// every widget on the panel, one full repaint at 1x and 2x as the software
// renderer draws it, and the memory the first and one more open editor add.
//
//   tests/support/with-xvfb.sh build/tests/bench/tarsel2_bench --benchmark_filter=Editor --benchmark_counters_tabular=true
//
// EditorFirstOpen means what it says only in a process of its own (or as the
// first editor benchmark run): once the bitmaps are decoded, later opens
// share them.

#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "tests/support/DocumentsRoot.h"
#include "tests/support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
constexpr double mebibyte = 1024.0 * 1024.0;

// Heap bytes in use (glibc): finer than resident pages, which an editor that
// reuses memory freed before need not grow.
std::int64_t heapInUse() { return (std::int64_t) mallinfo2().uordblks; }

struct EditorRig
{
    testsupport::ScopedDocumentsRoot root;
    std::unique_ptr<Tarsel2> processor = [] { auto p = std::make_unique<Tarsel2>(); p->skipNewsCheck(); return p; }();
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    Tarsel2PluginWindow& open()
    {
        editor.reset (processor->createEditorIfNeeded());
        return *dynamic_cast<Tarsel2Editor&> (*editor).getWindow();
    }

    void close()
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    ~EditorRig() { close(); }
};

void EditorFirstOpen (benchmark::State& state)
{
    EditorRig rig;

    for (auto _ : state)
    {
        rig.open();
        state.PauseTiming();
        rig.close();
        state.ResumeTiming();
    }
}

void EditorOpenAgain (benchmark::State& state)
{
    EditorRig rig;
    rig.open();
    rig.close(); // the bitmaps are decoded from here on

    for (auto _ : state)
    {
        rig.open();
        state.PauseTiming();
        rig.close();
        state.ResumeTiming();
    }
}

// Resident memory: the first editor of the process (with the decoded
// bitmaps), then one more editor of another instance while the first stays
// open, which shares the bitmaps. Each measured in a process that has not
// freed memory of its own kind before (run it alone for exact figures).
void EditorMemory (benchmark::State& state)
{
    for (auto _ : state)
    {
        EditorRig first, second;
        auto before = testsupport::residentBytes();
        first.open();
        state.counters["first_resident_MiB"] = (double) (testsupport::residentBytes() - before) / mebibyte;

        before = testsupport::residentBytes();
        const auto heapBefore = heapInUse();
        second.open();
        state.counters["another_resident_MiB"] = (double) (testsupport::residentBytes() - before) / mebibyte;
        state.counters["another_heap_KiB"] = (double) (heapInUse() - heapBefore) / 1024.0;
    }
}

// args: 0 nothing changed since the last tick, 1 every parameter and every
// look changed (the worst tick: each widget moves, the meter's look swaps,
// the rate's steps, the heads and all state labels change).
void EditorRefreshTick (benchmark::State& state)
{
    EditorRig rig;
    auto& panel = rig.open();
    const bool changeAll = state.range (0) != 0;
    float flip = 0.0f;

    for (auto _ : state)
    {
        if (changeAll)
        {
            state.PauseTiming();
            flip = 1.0f - flip;
            for (auto* parameter : rig.processor->getParameters())
                parameter->setValueNotifyingHost (flip);
            state.ResumeTiming();
        }

        panel.refresh();
    }
}

// The whole panel, every child included, into an image of the scaled size.
void EditorRepaint (benchmark::State& state)
{
    EditorRig rig;
    auto& panel = rig.open();
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (630 * scale), false);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (EditorFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorOpenAgain)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorRefreshTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (EditorRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
