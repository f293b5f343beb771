#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace wendle
{

/** Follows a junction or link standing at the path to its target, creates the
    folder (parents included) when it is missing, and gives the full path. A
    failed creation is not reported: later writes there simply fail. */
juce::String resolveSettingsPath (juce::File path);

/** A copy of the element's tag and attributes, attributes sorted by name
    ignoring case; child elements are not copied. */
std::unique_ptr<juce::XmlElement> copyXmlWithSortedAttributes (const juce::XmlElement& element);

/** Access to the maker's folder tree and to two small settings files: the
    maker-wide one shared by every plug-in of the maker, and this plug-in's own.

    Each file is loaded on first use and its root element kept in memory; setters
    change only that element, and a save writes the whole element over the file.
    Every owner has its own store; two stores writing one file: the last save wins.

    A file that is there but cannot be read (permission, over the reading cap,
    not a regular file) is never written over: the store works on defaults,
    keeps what is set in memory for the session, and its saves give false (and
    are logged). A file that is not XML is read as empty and replaced by the
    next save. A settings file that is a link is written through the link.

    Thread rule: the cached elements belong to the message thread. The path
    getters touch only the names and the file system, so the news thread may
    ask for its cache path.
*/
class SettingsStore
{
public:
    /** The product's and its maker's names, as they name the files and root tags
        (blanks are dropped). */
    SettingsStore (const juce::String& productName, const juce::String& makerName);
    ~SettingsStore();

    juce::String getBaseFolder() const;
    juce::String getSettingsFolder() const;
    juce::String getTempFolder() const;
    juce::String getNewsFolder() const;
    juce::String getPresetsFolder() const;
    juce::String getGlobalSettingsFile() const;
    juce::String getPluginSettingsFile() const;
    juce::String getNotificationCacheFile() const;

    juce::XmlElement* loadGlobal();
    juce::XmlElement* loadPlugin();
    bool saveGlobal();
    bool savePlugin();

    bool getGlobalBool (const juce::String& key, bool defaultValue);
    juce::String getGlobalString (const juce::String& key, const juce::String& defaultValue);
    void setGlobalInt (const juce::String& key, int value);
    void setGlobalString (const juce::String& key, const juce::String& value);

    bool getPluginBool (const juce::String& key, bool defaultValue);
    /** 2 when the key is missing. */
    int getPluginInt (const juce::String& key);
    double getPluginDouble (const juce::String& key, double defaultValue);
    void setPluginDouble (const juce::String& key, double value);
    void setPluginInt (const juce::String& key, int value);

    juce::String getGlobalRootTag() const { return makerName.toUpperCase() + "_GLOBAL_SETTINGS"; }
    juce::String getPluginRootTag() const { return productName + "_GLOBAL_SETTINGS"; }

    static constexpr const char* settingsExtension = ".mvs";
    static constexpr const char* presetsFolderName = "Presets";
    /** The extension of every preset file, in the presets folder or elsewhere. */
    static constexpr const char* presetExtension = ".mvp";
    /** The presets folder's own file that every new instance starts from. */
    static constexpr const char* initialPresetName = "Init.mvp";

private:
    juce::XmlElement* load (std::unique_ptr<juce::XmlElement>& cache, bool& kept, const juce::String& path,
                            const juce::String& rootTag);
    bool save (std::unique_ptr<juce::XmlElement>& cache, bool& kept, const juce::String& path, const juce::String& rootTag);

    juce::String productName;
    juce::String makerName;
    std::unique_ptr<juce::XmlElement> pluginElement;
    std::unique_ptr<juce::XmlElement> globalElement;
    // The file was there but could not be read when last loaded: saves leave it alone.
    bool pluginFileKept = false;
    bool globalFileKept = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};

} // namespace wendle
