#pragma once

#include <array>

/** One choice of the Mode parameter: which playback heads sound, whether the
    reverb sounds, and the loop gain of the echo's feedback path. Two heads
    feed back twice as much signal, three heads three times as much, so the
    multi-head modes scale the loop down to keep the same build-up. */
struct EchoMode
{
    const char* text;
    std::array<bool, 3> headEnabled;
    bool multiHead;
    float feedbackScale;
    bool reverb;
};

/** The twelve Modes, by choice index (the host order of the choices). */
// clang-format off
inline constexpr std::array<EchoMode, 12> echoModes {{
    { "H1",                    { true,  false, false }, false, 1.266f, false },
    { "H2",                    { false, true,  false }, false, 1.266f, false },
    { "H3",                    { false, false, true  }, false, 1.266f, false },
    { "H2 + H3",               { false, true,  true  }, true,  0.646f, false },
    { "H1 + Reverb",           { true,  false, false }, false, 1.266f, true  },
    { "H2 + Reverb",           { false, true,  false }, false, 1.266f, true  },
    { "H3 + Reverb",           { false, false, true  }, false, 1.266f, true  },
    { "H1 + H2 + Reverb",      { true,  true,  false }, true,  0.646f, true  },
    { "H2 + H3 + Reverb",      { false, true,  true  }, true,  0.646f, true  },
    { "H1 + H3 + Reverb",      { true,  false, true  }, true,  0.646f, true  },
    { "H1 + H2 + H3 + Reverb", { true,  true,  true  }, true,  0.4f,   true  },
    { "Reverb",                { false, false, false }, false, 1.266f, true  },
}};
// clang-format on

/** The Mode that runs the reverb alone: no echo at all, and a louder noise bed. */
inline constexpr int reverbOnlyMode = 11;

/** The modes from this index on have the reverb. */
inline constexpr int firstReverbMode = 4;

static_assert (echoModes[reverbOnlyMode].reverb && ! echoModes[reverbOnlyMode].headEnabled[0]);
static_assert (! echoModes[firstReverbMode - 1].reverb && echoModes[firstReverbMode].reverb);
