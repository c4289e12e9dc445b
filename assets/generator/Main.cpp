// Draws every picture of the program and writes the handwriting font into the folder named
// on the command line, then writes EmbeddedAssetData.cpp, which places those files in the
// program's read-only data (see src/app/EmbeddedAssets.h). The desktop's icons go into the
// same folder, below "icons/", for installing beside the program.
#include "AssetGenerator.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace vux::assets
{
namespace
{
std::vector<Asset> listAssets()
{
    std::vector<Asset> assets;
    assets.push_back ({ "handwriting.ttf", [] { return makeHandwritingFont(); } });
    addFilmStripAssets (assets);
    addControlAssets (assets);
    addRackAssets (assets);
    addPanelAssets (assets);
    addViewAssets (assets);
    addOptionsAssets (assets);
    return assets;
}

std::vector<Asset> listInstalledFiles()
{
    std::vector<Asset> files;
    addDesktopIcons (files);
    return files;
}

/** Writes the file only when its bytes changed, so that nothing depending on it rebuilds. */
bool writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing) && existing.matches (data, size))
        return true;

    return file.replaceWithData (data, size);
}

juce::String makeSourceFile (const std::vector<Asset>& assets, const juce::File& folder)
{
    juce::String asmText, table;

    for (size_t i = 0; i < assets.size(); ++i)
    {
        const auto file = folder.getChildFile (assets[i].name);
        const auto symbol = "vux_embedded_asset_" + juce::String ((int) i);
        // The file's hash is part of the source text, so a compiler cache never serves an
        // object made from older pictures.
        const auto hash = juce::MD5 (file).toHexString();

        asmText << "    \".balign 16\\n" << symbol << ":\\n"
                << "    .incbin \\\"" << file.getFullPathName() << "\\\"\\n"
                << symbol << "_end:\\n\"\n";
        table << "    { \"" << assets[i].name << "\", " << symbol << ", " << symbol << "_end, \"" << hash << "\" },\n";
    }

    juce::String externs;

    for (size_t i = 0; i < assets.size(); ++i)
        externs << "extern const char vux_embedded_asset_" << (int) i << "[], vux_embedded_asset_" << (int) i << "_end[];\n";

    juce::String source;
    source << "// Written by the asset generator: the drawn pictures and fonts, built into the program.\n"
           << "#include \"app/EmbeddedAssets.h\"\n\n"
           << "__asm__ (\".section .rodata\\n\"\n" << asmText << "    \".previous\\n\");\n\n"
           << "extern \"C\" {\n" << externs << "}\n\n"
           << "const vux::EmbeddedAssets::Entry vux::EmbeddedAssets::entries[] = {\n" << table << "};\n\n"
           << "const int vux::EmbeddedAssets::numEntries = " << (int) assets.size() << ";\n";
    return source;
}

int run (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "vux_asset_generator: cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    const auto assets = listAssets();
    auto everything = assets;

    // The folders first: the workers would race each other creating the same parents.
    for (auto& file : listInstalledFiles())
    {
        if (! folder.getChildFile (file.name).getParentDirectory().createDirectory())
            return 1;

        everything.push_back (std::move (file));
    }

    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };

    // The film strips are large: several are drawn and compressed at once.
    auto worker = [&]
    {
        for (auto i = next++; i < everything.size(); i = next++)
        {
            const auto data = everything[i].make();
            const auto file = folder.getChildFile (everything[i].name);

            if (data.isEmpty() || ! writeIfChanged (file, data.getData(), data.getSize()))
            {
                std::cerr << "vux_asset_generator: cannot make " << everything[i].name << std::endl;
                failed = true;
            }
        }
    };

    std::vector<std::thread> threads;
    const auto numThreads = juce::jlimit (1u, 4u, std::thread::hardware_concurrency());

    for (unsigned i = 0; i < numThreads; ++i)
        threads.emplace_back (worker);

    for (auto& thread : threads)
        thread.join();

    if (failed)
        return 1;

    const auto source = makeSourceFile (assets, folder);
    return writeIfChanged (folder.getChildFile ("EmbeddedAssetData.cpp"), source.toRawUTF8(), source.getNumBytesAsUTF8()) ? 0 : 1;
}
} // namespace
} // namespace vux::assets

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vux_asset_generator <output folder>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    return vux::assets::run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
