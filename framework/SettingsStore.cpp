/*
 * Builds the maker's folder tree on demand and keeps two XML settings files in memory, one root
 * element each. The path getters nest, each resolving its parent first, so merely asking for a
 * path may create folders. Getters and setters work on the cached element, which load fills on
 * first use; set values reach the disk only through save. load also records whether the file could
 * be read, and save refuses to write while that flag stands.
 */
#include "framework/SettingsStore.h"

#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"
#include "platform/FileAccess.h"
#include "platform/MakerFolders.h"


namespace wendle
{

juce::String resolveSettingsPath (juce::File path)
{
    if (platform::kindOf (path) != platform::FileKind::missing && platform::isLinkOrJunction (path))
        if (const auto target = platform::linkTarget (path); target != juce::File())
            path = target;

    // The kind is asked again because path may now be the link's target. Anything already standing
    // there, even a plain file, is left alone.
    if (path.getFullPathName().isEmpty() || platform::kindOf (path) == platform::FileKind::missing)
        platform::createFolders (path);

    return path.getFullPathName();
}

std::unique_ptr<juce::XmlElement> copyXmlWithSortedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    // setAttribute appends new names, so the order of this list becomes the order in the copy:
    // beta, Alpha, gamma come out as Alpha, beta, gamma.
    names.sort (true);

    auto copy = std::make_unique<juce::XmlElement> (element.getTagName());

    for (const auto& name : names)
        copy->setAttribute (name, element.getStringAttribute (name));

    return copy;
}

//==============================================================================
SettingsStore::SettingsStore (const juce::String& product, const juce::String& maker)
    : productName (product.removeCharacters (" ")),
      makerName (maker.removeCharacters (" "))
{
}

SettingsStore::~SettingsStore() = default;

juce::String SettingsStore::getBaseFolder() const
{
    // An empty root (a Windows machine that names no common documents folder)
    // still gives a path, relative to nothing, as the folder rules expect.
    const auto root = platform::getDocumentsRoot().getFullPathName();
    return resolveSettingsPath (juce::File (root + "/" + makerName));
}

juce::String SettingsStore::getSettingsFolder() const { return resolveSettingsPath (juce::File (getBaseFolder() + "/Settings")); }
juce::String SettingsStore::getTempFolder() const { return resolveSettingsPath (juce::File (getBaseFolder() + "/Temp")); }
juce::String SettingsStore::getNewsFolder() const { return resolveSettingsPath (juce::File (getTempFolder() + "/News")); }
juce::String SettingsStore::getPresetsFolder() const { return resolveSettingsPath (juce::File (getBaseFolder() + "/" + presetsFolderName)); }

juce::String SettingsStore::getGlobalSettingsFile() const { return getSettingsFolder() + "/" + makerName + settingsExtension; }
juce::String SettingsStore::getPluginSettingsFile() const { return getSettingsFolder() + "/" + productName + settingsExtension; }
// Resolves the base, Temp and News folders in turn, following a link at each level before the next
// name is added. A product called Big Synth gives BigSynth.mvn, since the constructor drops
// blanks.
juce::String SettingsStore::getNotificationCacheFile() const { return getNewsFolder() + "/" + productName + ".mvn"; }

//==============================================================================
juce::XmlElement* SettingsStore::load (std::unique_ptr<juce::XmlElement>& cache, bool& kept, const juce::String& path,
                                       const juce::String& rootTag)
{
    const juce::File file (path);
    auto status = platform::ReadStatus::ok;
    auto parsed = XmlIntake::parseFile (file, XmlIntake::settingsLimit, &status);

    // A missing file then falls through to the code below, which starts from a bare root element
    // and leaves saving allowed.
    if (status == platform::ReadStatus::missing)
        platform::createEmptyFile (file);

    if (status != platform::ReadStatus::ok && status != platform::ReadStatus::missing)
    {
        // A file we cannot read (permission, over the cap, a FIFO or a folder in
        // its place) may hold another product's or another user's settings: it
        // is never written over. What this session sets stays in memory.
        kept = true;

        // An element from an earlier load survives a failed reload, so values set in this session
        // are not lost.
        if (cache == nullptr)
            cache = std::make_unique<juce::XmlElement> (rootTag);

        return cache.get();
    }

    // A file that is not XML is treated as empty; the next save replaces it.
    kept = false;
    // The status can be ok with nothing parsed, hence the null test. The old element is destroyed
    // here, unsaved values included, so pointers handed out by earlier loads end with it.
    cache = parsed != nullptr ? std::move (parsed) : std::make_unique<juce::XmlElement> (rootTag);
    // Only the root's attributes survive this copy, so child elements in the file are absent from
    // the cache and from the next save.
    cache = copyXmlWithSortedAttributes (*cache);
    return cache.get();
}

bool SettingsStore::save (std::unique_ptr<juce::XmlElement>& cache, bool& kept, const juce::String& path,
                          const juce::String& rootTag)
{
    if (cache == nullptr)
        load (cache, kept, path, rootTag);

    if (cache == nullptr)
        return false;

    // The flag dates from the last load: a file that has become readable since is still refused
    // until load runs again.
    if (kept)
    {
        juce::Logger::writeToLog ("Settings not saved: " + platform::readableText (path) + " could not be read, so it is left as it is");
        return false;
    }

    // Through a temporary file beside it, so a failed write leaves the previous
    // file as it was.
    if (writeXmlToFile (*cache, juce::File (path)))
        return true;

    juce::Logger::writeToLog ("Settings not saved: " + platform::readableText (path) + " could not be written");
    return false;
}

juce::XmlElement* SettingsStore::loadGlobal() { return load (globalElement, globalFileKept, getGlobalSettingsFile(), getGlobalRootTag()); }
juce::XmlElement* SettingsStore::loadPlugin() { return load (pluginElement, pluginFileKept, getPluginSettingsFile(), getPluginRootTag()); }
bool SettingsStore::saveGlobal() { return save (globalElement, globalFileKept, getGlobalSettingsFile(), getGlobalRootTag()); }
bool SettingsStore::savePlugin() { return save (pluginElement, pluginFileKept, getPluginSettingsFile(), getPluginRootTag()); }

//==============================================================================
bool SettingsStore::getGlobalBool (const juce::String& key, bool defaultValue)
{
    // load leaves an element on every path, even for an unreadable file, so the dereference below
    // needs no test of its own.
    if (globalElement == nullptr)
        loadGlobal();

    // JUCE looks at the attribute's first letter: 1, t or y means true, so a 1 stored by
    // setGlobalInt comes back as true.
    return globalElement->getBoolAttribute (key, defaultValue);
}

juce::String SettingsStore::getGlobalString (const juce::String& key, const juce::String& defaultValue)
{
    if (globalElement == nullptr)
        loadGlobal();

    return globalElement->getStringAttribute (key, defaultValue);
}

void SettingsStore::setGlobalInt (const juce::String& key, int value)
{
    if (globalElement == nullptr)
        loadGlobal();

    globalElement->setAttribute (key, value);
}

void SettingsStore::setGlobalString (const juce::String& key, const juce::String& value)
{
    if (globalElement == nullptr)
        loadGlobal();

    globalElement->setAttribute (key, value);
}

bool SettingsStore::getPluginBool (const juce::String& key, bool defaultValue)
{
    if (pluginElement == nullptr)
        loadPlugin();

    return pluginElement->getBoolAttribute (key, defaultValue);
}

int SettingsStore::getPluginInt (const juce::String& key)
{
    if (pluginElement == nullptr)
        loadPlugin();

    // The 2 covers only an absent attribute; a present text without a leading number, such as abc,
    // gives 0.
    return pluginElement->getIntAttribute (key, 2);
}

double SettingsStore::getPluginDouble (const juce::String& key, double defaultValue)
{
    if (pluginElement == nullptr)
        loadPlugin();

    return pluginElement->getDoubleAttribute (key, defaultValue);
}

void SettingsStore::setPluginDouble (const juce::String& key, double value)
{
    if (pluginElement == nullptr)
        loadPlugin();

    // The plain text of the double, as the files have always held it.
    pluginElement->setAttribute (key, juce::String (value));
}

void SettingsStore::setPluginInt (const juce::String& key, int value)
{
    // Loading before the first set matters: a save writes the whole element, so starting from an
    // empty one would drop the file's other keys.
    if (pluginElement == nullptr)
        loadPlugin();

    pluginElement->setAttribute (key, value);
}

} // namespace wendle
