// The script editor's cost per key: a character typed in the middle of a 5,000-line script,
// with the indentation rules, the open helper panel's filter, the colouring and a repaint into
// an image, against the same key in the class library's plain code editor with its C++
// colouring. And the script logger: 10,000 lines from a worker thread until the last shows,
// for logs of different lengths, so that the cost per line can be seen not to grow.
#include "app/AppSettings.h"
#include "ui/script/CodeEditorTab.h"
#include "ui/script/ScriptLogger.h"
#include "ui/script/VXCodeEditorComponent.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace vux
{
namespace
{
// Windows made here get the application's X set-up, as the test program's do: JUCE's X error
// handler logs what a display without a window manager refuses instead of ending the process.
[[maybe_unused]] const bool standaloneXSetUp = []
{
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };
    return true;
}();

juce::String longScript()
{
    juce::String text;

    for (int i = 0; i < 5000 / 5; ++i)
        text << "On NoteEvent(m : NoteMessage) Matching [C1..C#3] from kb // callback " << i << "\r\n"
             << "    if GetVelocity(m) > 0x40 then\r\n"
             << "        SendNow(kb, MakeNoteMessage(60 + " << i % 12 << ", 1.5e1))\r\n"
             << "    end\r\n"
             << "End\r\n";

    return text;
}

/** One key typed at the end of line 2,500 and painted. */
template <typename Editor>
void typeOneKey (benchmark::State& state, Editor& editor, juce::CodeDocument& document)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    const juce::CodeDocument::Position middle (document, 2500, 8);

    for (auto _ : state)
    {
        editor.moveCaretTo (middle, false);
        editor.keyPressed (juce::KeyPress ('x', 0, 'x'));

        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        state.PauseTiming();
        document.getUndoManager().undo();   // keeps the script the same size
        state.ResumeTiming();
    }
}

void BM_KeyInScriptEditor (benchmark::State& state)
{
    CodeEditorTab tab (nullptr);
    tab.setSize (1200, 900);
    tab.getEditor().loadContent (longScript());

    // The helper panel is open: every key filters it.
    tab.getEditor().moveCaretTo ({ tab.getDocument(), 2500, 8 }, false);
    tab.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey,
                                                juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, ' '));
    typeOneKey (state, tab.getEditor(), tab.getDocument());
}
BENCHMARK (BM_KeyInScriptEditor)->Unit (benchmark::kMillisecond);

void BM_KeyInPlainCodeEditor (benchmark::State& state)
{
    juce::CodeDocument document;
    juce::CPlusPlusCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor (document, &tokeniser);
    editor.setSize (1200, 900);
    editor.loadContent (longScript());
    typeOneKey (state, editor, document);
}
BENCHMARK (BM_KeyInPlainCodeEditor)->Unit (benchmark::kMillisecond);

/** 10,000 lines printed on a worker thread into a log that already holds range(0) lines,
    until the last one is in the log. */
void BM_LoggerLinesFromAWorker (benchmark::State& state)
{
    ScriptLogger logger { AppSettings::getInstance() };
    const int before = (int) state.range (0);

    for (auto _ : state)
    {
        state.PauseTiming();
        logger.clear();

        for (int i = 0; i < before; ++i)
            logger.displayText ("earlier line " + juce::String (i), false);

        logger.flush();
        state.ResumeTiming();

        // Posted after the last line: by the time it runs, every line is in the log.
        std::atomic<bool> shown { false };
        std::thread worker ([&logger, &shown]
        {
            for (int i = 0; i < 10000; ++i)
                logger.displayText ("printed line " + juce::String (i), false);

            juce::MessageManager::callAsync ([&shown] { shown = true; });
        });

        while (! shown)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        worker.join();
    }

    state.counters["us_per_line"] = benchmark::Counter (10000.0 * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_LoggerLinesFromAWorker)->Arg (0)->Arg (5000)->Arg (9000)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
} // namespace vux
