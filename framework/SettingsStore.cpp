#include "framework/SettingsStore.h"

#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"
#include "platform/MakerFolders.h"


namespace wendle
{

juce::String resolveSettingsPath (juce::File path)
{
    if (path.exists() && platform::isLinkOrJunction (path))
        path = path.getLinkedTarget();

    if (path.getFullPathName().isEmpty() || ! path.exists())
        path.createDirectory();

    return path.getFullPathName();
}

std::unique_ptr<juce::XmlElement> copyXmlWithSortedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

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

juce::String SettingsStore::getSettingsFolder() const   { return resolveSettingsPath (juce::File (getBaseFolder() + "/Settings")); }
juce::String SettingsStore::getTempFolder() const       { return resolveSettingsPath (juce::File (getBaseFolder() + "/Temp")); }
juce::String SettingsStore::getNewsFolder() const       { return resolveSettingsPath (juce::File (getTempFolder() + "/News")); }
juce::String SettingsStore::getPresetsFolder() const    { return resolveSettingsPath (juce::File (getBaseFolder() + "/" + presetsFolderName)); }

juce::String SettingsStore::getGlobalSettingsFile() const    { return getSettingsFolder() + "/" + makerName + settingsExtension; }
juce::String SettingsStore::getPluginSettingsFile() const    { return getSettingsFolder() + "/" + productName + settingsExtension; }
juce::String SettingsStore::getNotificationCacheFile() const { return getNewsFolder() + "/" + productName + ".mvn"; }

//==============================================================================
juce::XmlElement* SettingsStore::load (std::unique_ptr<juce::XmlElement>& cache, const juce::String& path,
                                       const juce::String& rootTag)
{
    const juce::File file (path);

    if (! file.existsAsFile())
        file.create();

    // A file larger than the settings cap is treated like a broken one; the next
    // save replaces it.
    cache = XmlIntake::parseFile (file, XmlIntake::settingsLimit);

    if (cache == nullptr)
        cache = std::make_unique<juce::XmlElement> (rootTag);

    cache = copyXmlWithSortedAttributes (*cache);
    return cache.get();
}

bool SettingsStore::save (std::unique_ptr<juce::XmlElement>& cache, const juce::String& path,
                          const juce::String& rootTag)
{
    if (cache == nullptr)
        load (cache, path, rootTag);

    if (cache == nullptr)
        return false;

    // Through a temporary file beside it, so a failed write leaves the previous
    // file as it was.
    return writeXmlToFile (*cache, juce::File (path));
}

juce::XmlElement* SettingsStore::loadGlobal() { return load (globalElement, getGlobalSettingsFile(), getGlobalRootTag()); }
juce::XmlElement* SettingsStore::loadPlugin() { return load (pluginElement, getPluginSettingsFile(), getPluginRootTag()); }
bool SettingsStore::saveGlobal()              { return save (globalElement, getGlobalSettingsFile(), getGlobalRootTag()); }
bool SettingsStore::savePlugin()              { return save (pluginElement, getPluginSettingsFile(), getPluginRootTag()); }

//==============================================================================
bool SettingsStore::getGlobalBool (const juce::String& key, bool defaultValue)
{
    if (globalElement == nullptr)
        loadGlobal();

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
    if (pluginElement == nullptr)
        loadPlugin();

    pluginElement->setAttribute (key, value);
}

} // namespace wendle
