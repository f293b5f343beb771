// The processor's side of the editor's bitmap cache: one cache per process,
// a stored brightness and contrast applied to it, and no picture decoded for
// a processor whose editor never opens (a host's scan, a headless render).

#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "ui/SharedData.h"

#include <gtest/gtest.h>

namespace
{
class ImageCacheTest : public testing::Test
{
protected:
    testsupport::ScopedDocumentsRoot root;

    void writeSettings (const juce::String& attributes)
    {
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (root.settingsFolder().getChildFile ("Tarsel2.mvs").replaceWithText ("<?xml version=\"1.0\"?>\r\n<Tarsel2_GLOBAL_SETTINGS " + attributes + "/>"));
    }
};
} // namespace

TEST_F (ImageCacheTest, ProcessorsShareOneCacheAndTheLastOneFreesIt)
{
    auto first = std::make_unique<Tarsel2>();
    auto second = std::make_unique<Tarsel2>();
    ASSERT_EQ (&first->getSharedData(), &second->getSharedData());

    first->getSharedData().getImages();
    first.reset();
    EXPECT_TRUE (second->getSharedData().hasDecodedImages()) << "the second processor still holds the cache";
    second.reset();

    const Tarsel2 third;
    EXPECT_FALSE (third.getSharedData().hasDecodedImages()) << "a processor after the last one makes a new cache";
}

TEST_F (ImageCacheTest, StoredLookIsAppliedWhenTheFirstEditorAsksAndNotBefore)
{
    writeSettings ("Brightness=\"0.3\" Contrast=\"-0.2\"");
    const int decodesBefore = SharedData::getDecodeCount();

    // What a host's scan does: processors made and deleted, nothing shown.
    for (int i = 0; i < 3; ++i)
    {
        const Tarsel2 scanned;
        EXPECT_FLOAT_EQ (scanned.getSharedData().getBrightness(), 0.3f);
    }

    EXPECT_EQ (SharedData::getDecodeCount(), decodesBefore);

    const Tarsel2 a, b;
    EXPECT_FALSE (a.getSharedData().hasDecodedImages());
    const auto images = a.getSharedData().getImages();
    EXPECT_EQ (SharedData::getDecodeCount(), decodesBefore + 1);
    EXPECT_FLOAT_EQ (images->brightness, 0.3f);
    EXPECT_FLOAT_EQ (images->contrast, -0.2f);

    // The second processor's editor gets the same images, decoded once.
    EXPECT_EQ (b.getSharedData().getImages(), images);
    EXPECT_EQ (SharedData::getDecodeCount(), decodesBefore + 1);

    const auto fresh = SharedData::loadImages();
    const auto expected = SharedData::adjustImage (fresh->backgroundImage, 0.3f, -0.2f);

    for (const auto& at : { juce::Point<int> (1000, 600), juce::Point<int> (200, 80), juce::Point<int> (1800, 1100) })
        EXPECT_EQ (images->backgroundImage.getPixelAt (at.x, at.y), expected.getPixelAt (at.x, at.y));

    EXPECT_NE (images->backgroundImage.getPixelAt (1000, 600), fresh->backgroundImage.getPixelAt (1000, 600));
}
