// The one intake for untrusted XML: what it lets through to JUCE's parser and
// what it refuses, quickly and without building anything large.

#include "framework/XmlIntake.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>

using wendle::XmlIntake;

namespace
{
// Ten levels of ten-fold expansion: a hundred-odd bytes that JUCE's parser would
// blow up into gigabytes.
juce::String entityBomb()
{
    // a0 is ten characters and each level repeats the one before ten times, so a9 comes to 10
    // times 10 to the 9th characters, and the document uses it twice.
    juce::String dtd = "<!DOCTYPE b [<!ENTITY a0 \"xxxxxxxxxx\">";

    for (int i = 1; i < 10; ++i)
    {
        dtd << "<!ENTITY a" << i << " \"";

        for (int k = 0; k < 10; ++k)
            dtd << "&a" << (i - 1) << ";";

        dtd << "\">";
    }

    return "<?xml version=\"1.0\"?>" + dtd + "]><b v=\"&a9;\">&a9;</b>";
}

// The outermost element counts as the first level: nested (2) gives two elements, one inside the
// other.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (XmlIntake, LetsPlainDocumentsThroughAndRefusesHostileOnes)
{
    // Refusal goes by where the markup stands, not by the mere text: the same <!DOCTYPE passes
    // inside a CDATA section, where it is only characters, and fails in front of the root in
    // either case of letters. The two nesting cases around maximumDepth pin the limit as
    // inclusive.
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };

    // clang-format off
    const Case cases[] = {
        { "plain element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<T a=\"1\" b=\"x &amp; y\"/>", true },
        { "comment, CDATA, processing instruction", "<!-- note --><T><![CDATA[<!DOCTYPE inside>]]><?pi x?></T>", true },
        { "quoted > and quotes in attributes", "<T a=\"1>2\" b='say \"hi\"'/>", true },
        { "nesting at the limit", nested (XmlIntake::maximumDepth), true },
        { "entity bomb", entityBomb(), false },
        { "document type without entities", "<!DOCTYPE T><T/>", false },
        { "document type in lower case", "<!doctype T><T/>", false },
        { "external entity", "<!DOCTYPE T [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><T a=\"&e;\"/>", false },
        { "entity declaration later on", "<T><!ENTITY e \"x\"></T>", false },
        { "nesting past the limit", nested (XmlIntake::maximumDepth + 1), false },
        { "deep nesting that would exhaust the stack", nested (60000), false },
        { "unterminated comment", "<T/><!-- open", false },
        { "unterminated tag", "<T a=\"1\"", false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Only the parse is timed. The bound of half a second catches a bomb that is refused in
        // the end but expanded first.
        const auto start = std::chrono::steady_clock::now();
        const auto parsed = XmlIntake::parse (c.text, XmlIntake::stateLimit);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_EQ (parsed != nullptr, c.accepted) << c.what;
        EXPECT_LT (elapsed, std::chrono::milliseconds (500)) << c.what;
    }
}

TEST (XmlIntake, CapsTheSizeBeforeParsing)
{
    // The element is 1009 characters long: 6 before the padding, 1000 of it and 3 after. It fits a
    // cap of 1100 and not one of 1000, so the cap alone decides between the two calls.
    const juce::String element = "<T a=\"" + juce::String::repeatedString ("x", 1000) + "\"/>";
    EXPECT_NE (XmlIntake::parse (element, 1100), nullptr);
    EXPECT_EQ (XmlIntake::parse (element, 1000), nullptr);

    // A NUL inside the bytes would cut the text short for JUCE but not for the caller.
    const char withNul[] = "<T a=\"1\"/>\0<!DOCTYPE x>";
    // The size leaves out the NUL that ends the literal but keeps the one in the middle. What
    // stands before that one is a complete document, so a parser that stopped there would accept
    // it.
    EXPECT_EQ (XmlIntake::parse (withNul, sizeof (withNul) - 1, XmlIntake::stateLimit), nullptr);
}

TEST (XmlIntake, ReadsFilesOnlyWithinTheCap)
{
    // Deletes its file when it goes out of scope, so it has to outlive the checks on file.
    const juce::TemporaryFile temp (".xml");
    const auto file = temp.getFile();

    // Ten bytes, so a cap of 100 takes it and a cap of 5 does not.
    ASSERT_TRUE (file.replaceWithText ("<T a=\"1\"/>"));
    EXPECT_NE (XmlIntake::parseFile (file, 100), nullptr);
    EXPECT_EQ (XmlIntake::parseFile (file, 5), nullptr);

    ASSERT_TRUE (file.replaceWithText (entityBomb()));
    EXPECT_EQ (XmlIntake::parseFile (file, XmlIntake::settingsLimit), nullptr);

    // A missing file and a folder give null like any refused text, so a caller need not check
    // first.
    EXPECT_EQ (XmlIntake::parseFile (file.getSiblingFile ("missing.xml"), 100), nullptr);
    EXPECT_EQ (XmlIntake::parseFile (file.getParentDirectory(), 100), nullptr);
}

TEST (XmlIntake, ReadsTheHostBinaryFormAndItsDamagedForms)
{
    juce::XmlElement element ("T");
    element.setAttribute ("a", 0.25);
    juce::MemoryBlock blob;
    // The form is two 32-bit words, a mark and the text length, followed by the text and a closing
    // NUL.
    juce::AudioProcessor::copyXmlToBinary (element, blob);

    const auto parsed = XmlIntake::parseBinary (blob.getData(), blob.getSize(), XmlIntake::stateLimit);
    ASSERT_NE (parsed, nullptr);
    EXPECT_DOUBLE_EQ (parsed->getDoubleAttribute ("a"), 0.25);

    // The cuts fall before the header, inside it, right after it, one character into the text and
    // twice later on. The last drops the NUL and four characters, which leaves the element
    // unclosed.
    for (size_t cut : { size_t (0), size_t (4), size_t (8), size_t (9), blob.getSize() / 2, blob.getSize() - 5 })
        EXPECT_EQ (XmlIntake::parseBinary (blob.getData(), cut, XmlIntake::stateLimit), nullptr) << cut;

    // A header that claims more text than there is, or text beyond the cap.
    auto* header = static_cast<juce::uint32*> (blob.getData());
    // The second word is the text length. A claim of about 2 GB is held to the bytes really there,
    // so the text still parses, while a cap of 10 refuses it. This damages the blob for good, so
    // the cuts above have to come first.
    header[1] = 0x7fffffff;
    EXPECT_NE (XmlIntake::parseBinary (blob.getData(), blob.getSize(), XmlIntake::stateLimit), nullptr);
    EXPECT_EQ (XmlIntake::parseBinary (blob.getData(), blob.getSize(), 10), nullptr);

    // Without its mark the blob is refused, although the text in it is still whole.
    header[0] = 0;
    EXPECT_EQ (XmlIntake::parseBinary (blob.getData(), blob.getSize(), XmlIntake::stateLimit), nullptr);
    // A null pointer is refused even with a size that promises data.
    EXPECT_EQ (XmlIntake::parseBinary (nullptr, 100, XmlIntake::stateLimit), nullptr);
}
