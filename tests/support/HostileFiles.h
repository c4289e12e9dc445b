#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vux::test
{

/** A document whose root holds `depth` elements, each inside the one before. Thirty
    thousand levels overflow the stack of the class library's recursive parser.
*/
inline juce::String deeplyNested (const juce::String& rootTag, int depth)
{
    juce::String text;
    text.preallocateBytes ((size_t) depth * 8 + 64);
    text << "<" << rootTag << ">" << juce::String::repeatedString ("<a>", depth)
         << juce::String::repeatedString ("</a>", depth) << "</" << rootTag << ">";
    return text;
}

/** A named pipe that nothing writes to: opening it for reading blocks for ever. */
inline bool makeNamedPipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A file a reader must refuse, and the message it must give. */
struct RefusedFile
{
    juce::File file;
    juce::String message;
};

/** The folder itself and a named pipe made in it with the extension: what every reader of a
    named file refuses without opening it, with the message it gives. The pipe comes last.
*/
inline std::vector<RefusedFile> makeFolderAndPipe (const juce::File& folder, const juce::String& extension)
{
    const auto pipe = folder.getChildFile ("pipe" + extension);
    EXPECT_TRUE (makeNamedPipe (pipe));

    return { { folder, "\"" + folder.getFullPathName() + "\" is a folder, not a file." },
             { pipe, "\"" + pipe.getFullPathName() + "\" is not a regular file." } };
}

/** Makes, in the folder, a file nested thirty thousand levels deep under the root element
    and a named pipe, each with its extension; with the folder itself they are the files
    every reader of outside XML refuses. The deep file gets the reader's usual error text.
*/
inline std::vector<RefusedFile> makeRefusedFiles (const juce::File& folder, const juce::String& rootTag,
                                                  const juce::String& extension, const juce::String& usualError)
{
    const auto deep = folder.getChildFile ("deep" + extension);
    EXPECT_TRUE (deep.replaceWithText (deeplyNested (rootTag, 30000)));

    auto refused = makeFolderAndPipe (folder, extension);
    refused.insert (refused.begin(), { deep, usualError });
    return refused;
}

/** The named pipe among makeRefusedFiles()'s files. */
inline juce::File pipeOf (const std::vector<RefusedFile>& files)
{
    return files.back().file;
}

/** Runs a reader on another thread and fails the test unless it returns within ten seconds.
    A reader stuck in open() on the pipe is let go by opening the pipe's writing end.
*/
template <typename Result>
Result returnsWithoutBlocking (const std::function<Result()>& reader, const juce::File& pipe)
{
    auto pending = std::async (std::launch::async, reader);

    if (pending.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the reader blocked on " << pipe.getFullPathName();
        const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

        if (writer >= 0)
            ::close (writer);
    }

    return pending.get();
}

} // namespace vux::test
