#include "framework/FolderTree.h"

#include <filesystem>
#include <system_error>

namespace wendle
{
namespace
{
std::filesystem::path nativePathOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}
} // namespace

juce::File realPathOf (const juce::File& path)
{
    if (path.getFullPathName().isEmpty())
        return {};

    std::error_code error;
    const auto real = std::filesystem::canonical (nativePathOf (path), error);

    if (error)
        return {};

   #if JUCE_WINDOWS
    return juce::File (juce::String (real.wstring().c_str()));
   #else
    return juce::File (juce::String::fromUTF8 (real.string().c_str()));
   #endif
}

bool isSameOrInside (const juce::File& path, const juce::File& folder)
{
    const auto realPath = realPathOf (path);
    const auto realFolder = realPathOf (folder);

    if (realPath == juce::File() || realFolder == juce::File())
        return false;

    return realPath == realFolder || realPath.isAChildOf (realFolder);
}

bool FolderVisits::enter (const juce::File& folder, int depth)
{
    if (depth > maximumDepth)
        return false;

    const auto real = realPathOf (folder);

    if (real == juce::File() || ! real.isDirectory())
        return false;

   #if JUCE_WINDOWS
    // One folder may be written in any letter case there.
    return entered.insert (real.getFullPathName().toLowerCase()).second;
   #else
    return entered.insert (real.getFullPathName()).second;
   #endif
}

} // namespace wendle
