/*
 * Decodes, levels and resamples an impulse response, then hands it to a pair of convolvers that
 * process audio in place. Both public loads claim the busy flag, run the private prepare and
 * release the flag. active and ready drop at the start of prepare and rise only once both
 * convolvers are initialised, so a load that fails on the way leaves process passing its input
 * through. The flags are plain bools, so audio calls must not overlap a load.
 */
#include "dsp/ConvolverEngine.h"

#include <cmath>
#include <vector>

namespace wendle
{

ConvolverEngine::ConvolverEngine()
{
    // The buffer's constructor leaves its samples uninitialised.
    workBuffer.clear();

    // In this order: WAV is the default format.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    // Starts two background threads at once, before any response is loaded; these convolvers are
    // replaced by the first successful preparation.
    createConvolvers();
}

ConvolverEngine::~ConvolverEngine()
{
    reader.reset();
    // Stops the convolvers' background threads.
    right.reset();
    left.reset();
}

void ConvolverEngine::createConvolvers()
{
    // The old convolvers go first, which stops their threads.
    left.reset();
    right.reset();
    left = std::make_unique<Convolver>();
    right = std::make_unique<Convolver>();
}

// Polls rather than blocks, sleeping 110 ms between looks, so a load that ends just after one look
// is noticed up to 110 ms later. Returning true claims nothing: another thread may still take the
// flag first.
bool ConvolverEngine::waitUntilNotBusy() const
{
    if (! busy.load())
        return true;

    for (int attempt = 0; attempt < 15; ++attempt)
    {
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + 110);

        if (! busy.load())
            return true;
    }

    return false;
}

bool ConvolverEngine::claimLoad()
{
    // Claimed with one exchange: two loads that both found the engine idle
    // would otherwise both go on.
    do
    {
        // Must be set afresh on each pass: a failed exchange writes true into it, and the next
        // exchange would then match a busy engine and claim it a second time.
        bool expected = false;

        if (busy.compare_exchange_strong (expected, true))
            return true;
    } while (waitUntilNotBusy());

    return false;
}

// A maximum of 480 gives head 512 and tail 8192; 5000 gives head 8192 and tail 16384. Values from
// 0 to 64 all give a head of 64, while negative values and NaN keep 128.
ConvolverEngine::BlockSizes ConvolverEngine::chooseBlockSizes (double maximumBlock) noexcept
{
    int head = 128;

    // NaN counts as negative; anything past the largest block a host may use
    // is capped before the conversion to int.
    if (maximumBlock >= 0.0)
    {
        const int blocks = static_cast<int> (std::min (maximumBlock, static_cast<double> (1 << 20)));
        head = minimumHeadBlockSize;

        while (head < blocks)
            head <<= 1;
    }

    return { head, std::max (2 * head, minimumTailBlockSize) };
}

//==============================================================================
void ConvolverEngine::loadImpulseResponse (const void* data, size_t size, double newHostSampleRate,
                                           double newMaximumBlockSize, float gain, int fadeInSamples)
{
    // Leaves without touching busy, which belongs to the load still running.
    if (! claimLoad())
        return;

    // Dropped before the file is examined, so that an unusable file leaves the engine inactive
    // instead of playing the previous response.
    active = false;
    reader.reset();

    if (data != nullptr && size > 0)
        reader.reset (formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    // The length limit scales with the file's own rate: at 48000 Hz it allows 1440000 samples. The
    // rate is checked first because the limit depends on it.
    const bool usable = reader != nullptr
                        && reader->numChannels > 0
                        && reader->sampleRate > 0.0
                        && reader->lengthInSamples > 0
                        && static_cast<double> (reader->lengthInSamples) <= maximumIrSeconds * reader->sampleRate;

    if (usable)
    {
        irLength = static_cast<int> (reader->lengthInSamples);
        loadedIr.setSize (static_cast<int> (reader->numChannels), irLength, false, false, true);
        // setSize may reuse the old allocation with its old contents, so the samples are zeroed
        // before the read.
        loadedIr.clear();
        reader->read (&loadedIr, 0, irLength, 0, true, true);

        prepare (loadedIr, reader->sampleRate, newHostSampleRate, newMaximumBlockSize, gain, fadeInSamples);
    }

    busy.store (false);
}

void ConvolverEngine::prepareImpulseResponse (const juce::AudioBuffer<float>& ir, double newIrSampleRate,
                                              double newHostSampleRate, double newMaximumBlockSize,
                                              float gain, int fadeInSamples)
{
    if (! claimLoad())
        return;

    prepare (ir, newIrSampleRate, newHostSampleRate, newMaximumBlockSize, gain, fadeInSamples);
    busy.store (false);
}

// The caller must hold busy. ir may be loadedIr but not sourceIr, which is cleared before ir is
// copied into it.
void ConvolverEngine::prepare (const juce::AudioBuffer<float>& ir, double newIrSampleRate,
                               double newHostSampleRate, double newMaximumBlockSize,
                               float gain, int fadeInSamples)
{
    active = false;
    ready = false;

    // Written as negated comparisons so that a NaN rate is refused too.
    if (ir.getNumChannels() <= 0 || ir.getNumSamples() <= 0
        || ! (newIrSampleRate > 0.0) || ! (newHostSampleRate > 0.0))
        return;

    const auto sizes = chooseBlockSizes (newMaximumBlockSize);
    maximumBlockSize = newMaximumBlockSize >= 0.0 ? static_cast<int> (std::min (newMaximumBlockSize, static_cast<double> (1 << 20))) : 0;
    headBlockSize = sizes.head;
    tailBlockSize = sizes.tail;

    // Only ever grows, so its length stays at least 4096 and process can use it as a step that is
    // never zero. A maximum of 8192 makes it 8193 long.
    if (workBuffer.getNumSamples() < maximumBlockSize)
    {
        workBuffer.setSize (2, maximumBlockSize + 1);
        workBuffer.clear();
    }

    hostSampleRate = newHostSampleRate;

    irChannels = ir.getNumChannels();
    irSampleRate = newIrSampleRate;
    irLength = ir.getNumSamples();
    sourceIr.setSize (irChannels, irLength, false, false, true);
    // Only the first two channels are copied below; clearing keeps any further ones silent.
    sourceIr.clear();

    for (int ch = 0; ch < juce::jmin (2, irChannels); ++ch)
        sourceIr.copyFrom (ch, 0, ir, ch, 0, irLength);

    irDurationSeconds = irLength / irSampleRate;

    if (gain <= 0.0f)
    {
        // Energy is summed over both channels and yields one shared gain, which preserves the
        // stereo balance. A total of 4 gives 1 / sqrt (4) = 0.5; a total of 0.04 gives 5, clamped
        // to 2.
        double energy = 0.0;

        for (int ch = 0; ch < juce::jmin (2, irChannels); ++ch)
        {
            const float* samples = sourceIr.getReadPointer (ch);

            for (int i = 0; i < irLength; ++i)
                energy += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
        }

        // A silent response gives an infinite gain, which the clamp turns into
        // the largest boost.
        const double g = energy > 0.0 ? 1.0 / std::sqrt (energy) : maximumNormalisationGain;
        normalisationGain = juce::jlimit (minimumNormalisationGain, maximumNormalisationGain, g);
    }
    else
    {
        // A gain given by the caller is used as it is, without the clamp.
        normalisationGain = gain;
    }

    sourceIr.applyGain (static_cast<float> (normalisationGain));

    // Comes after the energy was measured, so the level lost in the fade is not made up.
    if (fadeInSamples > 0)
        sourceIr.applyGainRamp (0, juce::jmin (fadeInSamples, irLength), 0.0f, 1.0f);

    resampleImpulseResponse (sourceIr, irSampleRate, resampledIr, hostSampleRate);

    // Fresh convolvers for every preparation, so no history or running job of the old response
    // carries over.
    createConvolvers();
    ++preparationCount;

    const int length = resampledIr.getNumSamples();
    // Both are initialised before either result is tested. A mono response feeds channel 0 to both
    // sides.
    const bool leftDone = left->init (headBlockSize, tailBlockSize, resampledIr.getReadPointer (0), length);
    const bool rightDone = right->init (headBlockSize, tailBlockSize,
                                        resampledIr.getReadPointer (irChannels > 1 ? 1 : 0), length);

    if (leftDone && rightDone)
    {
        ready = true;
        active = true;
    }
}

// Shares the two interpolators with loads, so it must not run beside one. For 96000 to 48000 Hz
// the ratio is 2: 1001 samples become ceil (500.5) = 501.
void ConvolverEngine::resampleImpulseResponse (const juce::AudioBuffer<float>& source, double sourceRate,
                                               juce::AudioBuffer<float>& destination, double destinationRate)
{
    const double ratio = sourceRate / destinationRate;
    const int sourceLength = source.getNumSamples();
    const int n = static_cast<int> (std::ceil (sourceLength / ratio));

    destination.setSize (source.getNumChannels(), n, false, false, true);
    destination.clear();

    // Depends on irChannels as well as on source: unless it is above 1, only channel 0 is
    // resampled and the rest of destination stays silent.
    const int channels = juce::jmin (source.getNumChannels(), irChannels > 1 ? 2 : 1);
    juce::LagrangeInterpolator* interpolators[] = { &interpolatorLeft, &interpolatorRight };

    // The interpolator answers 2 input samples late (its base latency). The
    // first two samples are pushed through at speed 1 and thrown away, so that
    // the response keeps its onset at every rate; the padding lets the last
    // outputs read zeros past the end.
    const int latency = static_cast<int> (juce::LagrangeInterpolator::getBaseLatency());
    std::vector<float> padded (static_cast<size_t> (sourceLength + latency + 16), 0.0f);
    float discarded[8] = {};

    for (int ch = 0; ch < channels; ++ch)
    {
        if (ratio == 1.0)
        {
            destination.copyFrom (ch, 0, source, ch, 0, juce::jmin (n, sourceLength));
            continue;
        }

        // Overwrites only the first sourceLength entries, so the zeros behind them survive for the
        // second channel.
        std::copy (source.getReadPointer (ch), source.getReadPointer (ch) + sourceLength, padded.begin());

        auto& interpolator = *interpolators[ch];
        // Drops the samples remembered from an earlier response, which would otherwise leak into
        // this onset.
        interpolator.reset();
        const int used = interpolator.process (1.0, padded.data(), discarded, latency);
        // Continues where the discarded run stopped reading, with the interpolator's history kept;
        // a reset between the two calls would bring the delay back.
        interpolator.process (ratio, padded.data() + used, destination.getWritePointer (ch), n);
    }

    // At ratio 2 half as many samples remain, so doubling them restores the sum.
    destination.applyGain (static_cast<float> (ratio));
}

//==============================================================================
void ConvolverEngine::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! active)
        return;

    const int total = juce::jmin (numSamples, buffer.getNumSamples());
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (total <= 0 || numChannels <= 0)
        return;

    const bool convolve = ready
                          && left != nullptr && right != nullptr
                          && left->isReady() && right->isReady();

    Convolver* const convolvers[] = { left.get(), right.get() };

    // Some hosts render offline with blocks larger than they announced: the work
    // buffer holds the announced maximum, so longer blocks go through in pieces.
    const int chunk = workBuffer.getNumSamples();

    // With a work buffer of 4096, a block of 10000 goes through as 4096, 4096 and 1808. The
    // convolvers carry their history from one piece to the next.
    for (int start = 0; start < total; start += chunk)
    {
        const int length = juce::jmin (chunk, total - start);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* const samples = buffer.getWritePointer (ch, start);

            if (convolve)
            {
                // Each channel is convolved into its own work channel and then copied back, so
                // input and output never share memory.
                convolvers[ch]->process (samples, workBuffer.getWritePointer (ch), length);
                juce::FloatVectorOperations::copy (samples, workBuffer.getReadPointer (ch), length);
            }
            // Otherwise the signal passes as it came.
        }
    }
}

// Clears only signal history; the loaded response and both flags stay, so processing can go on
// directly.
void ConvolverEngine::reset() noexcept
{
    if (! active)
        return;

    if (left != nullptr)
        left->reset();

    if (right != nullptr)
        right->reset();
}

} // namespace wendle
