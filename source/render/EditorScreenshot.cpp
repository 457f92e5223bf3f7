#include "EditorScreenshot.h"

#include "ProcessorSetup.h"

namespace vorn::render
{
namespace
{
/** Runs the message loop long enough for every editor timer (the slowest
    ticks at 10 Hz) to fire once. */
void letTimersRunOnce()
{
    juce::Timer::callAfterDelay (150, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
}
} // namespace

juce::Image EditorScreenshot::take (const Settings& settings)
{
    VornAudioProcessor processor;

    // The slot first: switching recalls the slot's stored values, which the
    // given settings then replace. Then ready to play, as in a host.
    if (settings.activeSlot == 1)
        processor.switchToSlot (1);

    setUpProcessor (processor, 2, 48000.0, 512, settings.skimmingPercent, settings.outputDb, settings.curveMode);
    processor.clipFlag = settings.clipped;
    processor.setZoomPercent (settings.zoomPercent);

    // JUCE 9 renamed the call (the old name is deprecated there).
#if JUCE_MAJOR_VERSION >= 9
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorAndMakeActive());
#else
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
#endif
    letTimersRunOnce();

    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, static_cast<float> (settings.scale));
    // Closed as a host closes it: the processor hears of it first.
    processor.editorBeingDeleted (editor.get());
    return snapshot;
}
} // namespace vorn::render
