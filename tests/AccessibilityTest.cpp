/*
 * Checks what assistive technology gets from the editor's controls. A parameterised table gives,
 * for each child of the editor's content component, the expected role, title and value text.
 * Further tests drive controls through their accessibility handlers and check the processor's
 * parameters, the gestures, the clip lamp and the link callback. Each panel is put on the desktop
 * before handlers are read.
 */
#include "GuiTestHelpers.h"
#include "editor/VornAudioProcessorEditor.h"

#include "TestDesktop.h"

#include <gtest/gtest.h>

using namespace vorn;

// What a screen reader finds on the panel. The framework gives components
// accessibility handlers only in a window, so each panel here is put on the
// desktop (the test script's virtual display).
namespace
{
using Role = juce::AccessibilityRole;

using test_desktop::putOnDesktop;

// child is the index within the editor's first child, the content component. value is null where
// no value interface is checked.
struct AccessibleCase
{
    const char* name;
    int child;
    Role role;
    const char* title;
    const char* value;
};

// Lets gtest print a case by its name when a test fails.
std::ostream& operator<< (std::ostream& os, const AccessibleCase& c) { return os << c.name; }

class AccessibilityTest : public testing::TestWithParam<AccessibleCase> {};

TEST_P (AccessibilityTest, EachControlHasItsRoleTitleAndValue)
{
    const auto& c = GetParam();
    VornAudioProcessor processor;
    // These values give the expected strings in the table. The knob reads "37 %" with a space,
    // while its readout reads "37%".
    processor_test::setSkimming (processor, 0.37f);
    processor_test::setOutputDb (processor, -6.5f);
    auto editor = gui_test::openEditor (processor);
    putOnDesktop (*editor);

    // The handler comes from the content component's child at the table's index, so the order of
    // the table follows the order of the content's children.
    auto* handler = editor->getChildComponent (0)->getChildComponent (c.child)->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), c.role);
    EXPECT_EQ (handler->getTitle(), c.title);

    // The two hot spots have a null value, so their value interfaces are not checked.
    if (c.value != nullptr)
    {
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.value);
    }
}

// The lambda names each instance after its case, for example Panel/AccessibilityTest.outputKnob/1.
INSTANTIATE_TEST_SUITE_P (Panel, AccessibilityTest, testing::Values (
    AccessibleCase { "skimmingKnob", 1, Role::slider, "Skimming", "37 %" },
    AccessibleCase { "outputKnob", 2, Role::slider, "Output", "-6.5 dB" },
    AccessibleCase { "skimmingReadout", 3, Role::label, "Skimming value", "37%" },
    AccessibleCase { "outputReadout", 4, Role::label, "Output value", "-6.5 dB" },
    AccessibleCase { "clipLed", 5, Role::staticText, "Clip lamp", "No clip" },
    AccessibleCase { "buttonA", 6, Role::button, "Setting A", "Active" },
    AccessibleCase { "buttonB", 7, Role::button, "Setting B", "Not active" },
    AccessibleCase { "logoHotSpot", 8, Role::hyperlink, "OKU Laboratories web site", nullptr },
    AccessibleCase { "versionHotSpot", 9, Role::staticText, "OKU Laboratories Vorn v" VORN_VERSION_STRING, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

// The processor must be declared before the editor, because the editor's initialiser uses it. The
// constructor body then runs after both, so the panel goes on the desktop once it exists.
struct OpenPanel
{
    OpenPanel() { putOnDesktop (*editor); }

    VornAudioProcessor processor;
    gui_test::OpenedEditor editor = gui_test::openEditor (processor);

    // Dereferences the handler without a check, which holds only for children the table shows to
    // have one.
    juce::AccessibilityHandler& handler (int child) const
    {
        return *editor->getChildComponent (0)->getChildComponent (child)->getAccessibilityHandler();
    }
};

TEST (Accessibility, SettingAKnobsValueReachesTheParameterInOneGesture)
{
    OpenPanel panel;
    gui_test::GestureCounter gestures (gui_test::parameter (panel.processor, "MasterGainParam"));

    // Child 2 is the Output knob. One setValue should make exactly one begin and one end of a
    // gesture on MasterGainParam, and the new value shows in the readout at child 4.
    panel.handler (2).getValueInterface()->setValue (-12.0);

    EXPECT_FLOAT_EQ (gui_test::plainValue (panel.processor, "MasterGainParam"), -12.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (panel.handler (4).getValueInterface()->getCurrentValueAsString(), "-12.0 dB");
}

TEST (Accessibility, TheActiveSlotsButtonIsCheckedAndEveryButtonCanBePressed)
{
    OpenPanel panel;
    // Button A is the active slot on a fresh processor, so only it reads as checked; B is still
    // checkable and pressable.
    EXPECT_TRUE (panel.handler (6).getCurrentState().isChecked());
    EXPECT_FALSE (panel.handler (7).getCurrentState().isChecked());
    EXPECT_TRUE (panel.handler (7).getCurrentState().isCheckable());
    EXPECT_TRUE (panel.handler (7).getActions().contains (juce::AccessibilityActionType::press));
}

TEST (Accessibility, TheLampSaysClipAndPressingItClears)
{
    OpenPanel panel;
    // The lamp component is also a Timer, so its callback is called directly to pick up clipFlag
    // instead of waiting for a tick.
    auto& lamp = dynamic_cast<juce::Timer&> (*panel.editor->getChildComponent (0)->getChildComponent (5));
    panel.processor.clipFlag = true;
    lamp.timerCallback();
    EXPECT_EQ (panel.handler (5).getValueInterface()->getCurrentValueAsString(), "Clip");

    // Pressing through the accessibility action clears the lamp, which the value text then reports
    // as "No clip".
    panel.handler (5).getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (panel.handler (5).getValueInterface()->getCurrentValueAsString(), "No clip");
}

TEST (Accessibility, TheLogoLinkOpensTheWebSiteAndTheBackgroundIsIgnored)
{
    VornAudioProcessor processor;
    juce::StringArray opened;
    // The editor gets a URL callback that records the URLs instead of opening them, so the test
    // can check the link's target.
    VornAudioProcessorEditor editor (processor, processor.parameters,
                                     [&opened] (const juce::URL& url) { opened.add (url.toString (true)); });
    putOnDesktop (editor);
    auto& content = *editor.getChildComponent (0);

    auto* link = content.getChildComponent (8)->getAccessibilityHandler();
    EXPECT_EQ (link->getDescription(), "https://okulaboratories.com");
    link->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (opened, juce::StringArray { "https://okulaboratories.com" });

    auto* background = content.getChildComponent (0)->getAccessibilityHandler();
    // The background at child 0 passes if it has no handler or one that is ignored.
    EXPECT_TRUE (background == nullptr || background->isIgnored());
}
} // namespace
