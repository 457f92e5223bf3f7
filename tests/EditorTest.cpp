/*
 * Exercises the plugin's editor against a real processor, widget by widget. Each test opens an
 * editor through the gui_test helpers and reaches widgets by their index among the content
 * component's children. It then checks their bounds, tooltips, parameter links, A/B slot buttons,
 * zoom and curve-mode menu, hot spots and clip lamp. The `children` table fixes the stacking order
 * that every index lookup depends on: 1–4 for knobs and readouts, 5 for the lamp, 6 and 7 for the
 * buttons, 8 and 9 for the hot spots and 10 for the badge. Refreshes are run by calling timer
 * callbacks directly, and menu choices run item actions without showing a menu.
 */
#include "AudioThread.h"
#include "GuiTestHelpers.h"
#include "TestDesktop.h"
#include "editor/VornAudioProcessorEditor.h"
#include "gui/Background.h"
#include "gui/ClipLed.h"
#include "gui/CurveModeBadge.h"
#include "gui/GuiConstants.h"
#include "gui/HotSpot.h"
#include "gui/Knob.h"
#include "gui/LookAndFeel.h"
#include "gui/Readout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vorn;

namespace
{
// Bundles a processor with an editor opened on it. Because members are built in declaration order
// and destroyed in reverse, the processor exists before the editor is opened and the editor is
// gone before the processor is destroyed.
struct OpenEditor
{
    VornAudioProcessor processor;
    // This initializer reads `processor`, so it depends on `processor` being declared above it.
    gui_test::OpenedEditor editor = gui_test::openEditor (processor);

    // The editor's only child is the content component that holds every widget and is scaled for
    // zoom, as the stacking test below asserts.
    juce::Component& content() const { return *editor->getChildComponent (0); }

    // Looks up a content child by its stacking index and checks its type, tagging a failed cast
    // with the index so a reordered panel shows where it broke.
    template <typename Widget>
    Widget& child (int index) const
    {
        auto* widget = dynamic_cast<Widget*> (content().getChildComponent (index));
        EXPECT_NE (widget, nullptr) << "content child " << index;
        return *widget;
    }

    // Indices 1 to 4 match the rows of the `children` table; moving a widget in the editor's order
    // shifts all of these.
    vorn::gui::Knob& skimmingKnob() const { return child<vorn::gui::Knob> (1); }
    vorn::gui::Knob& outputKnob() const { return child<vorn::gui::Knob> (2); }
    vorn::gui::Readout& skimmingReadout() const { return child<vorn::gui::Readout> (3); }
    vorn::gui::Readout& outputReadout() const { return child<vorn::gui::Readout> (4); }
};

TEST (Editor, IsAFixedOpaquePanelInVornsLook)
{
    OpenEditor open;
    auto& editor = *open.editor;

    ASSERT_NE (dynamic_cast<VornAudioProcessorEditor*> (&editor), nullptr);
    // 430 by 300 is the base size that every zoom and snapshot test below multiplies or scans.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 430, 300));
    EXPECT_FALSE (editor.isResizable());
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_NE (dynamic_cast<vorn::gui::LookAndFeel*> (&editor.getLookAndFeel()), nullptr);
}

TEST (Editor, HoldsTheContentWithTheBackgroundAtTheBottomAndTheTooltipWindowOnTop)
{
    OpenEditor open;
    auto& editor = *open.editor;

    // The tooltip window sits on top of the widgets inside the content, so
    // that the tips zoom with the panel.
    ASSERT_EQ (editor.getNumChildComponents(), 1);
    auto* content = editor.getChildComponent (0);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 430, 300));
    EXPECT_TRUE (content->isVisible());

    // At least the background at the bottom and the tooltip window at the top must be present
    // before either end is read.
    ASSERT_GE (content->getNumChildComponents(), 2);
    // The last child is the topmost one, so the tooltip window is drawn over every widget and
    // scales with the content.
    auto* tooltips = dynamic_cast<juce::TooltipWindow*> (content->getChildComponent (content->getNumChildComponents() - 1));
    ASSERT_NE (tooltips, nullptr);
    EXPECT_FALSE (tooltips->isVisible());

    auto* background = dynamic_cast<vorn::gui::Background*> (content->getChildComponent (0));
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->getBounds(), juce::Rectangle<int> (0, 0, 430, 300));
    EXPECT_TRUE (background->isVisible());
}

// One row per content child. `bounds` is the place at 100 % zoom, and a null `tooltip` means the
// child is expected to show no tip.
struct ChildCase
{
    const char* name;
    juce::Rectangle<int> bounds;
    const char* tooltip;
};

// content's children, bottom to top.
const ChildCase children[] {
    { "background", { 0, 0, 430, 300 }, nullptr },
    { "skimmingKnob", { 21, 77, 198, 198 }, "Skimming: how much of the Vorn curve is applied.\n"
                                            "Drag or scroll to adjust, hold Shift for fine control, double-click to reset." },
    { "outputKnob", { 244, 101, 150, 150 }, "Output level in dB.\n"
                                            "Drag or scroll to adjust, hold Shift for fine control, double-click for 0 dB." },
    { "skimmingReadout", { 87, 249, 66, 25 }, "Double-click to type a value" },
    { "outputReadout", { 286, 249, 66, 25 }, "Double-click to type a value" },
    { "clipLed", { 377, 59, 30, 30 }, "Lights when the output peaks near 0 dBFS. Click to clear." },
    { "buttonA", { 177, 16, 36, 24 }, "Setting A. Switch between A and B to compare two settings." },
    { "buttonB", { 217, 16, 36, 24 }, "Setting B. Switch between A and B to compare two settings." },
    { "logoHotSpot", { 30, 11, 71, 34 }, "okulaboratories.com" },
    { "versionHotSpot", { 300, 12, 100, 36 }, "OKU Laboratories Vorn v" VORN_VERSION_STRING },
    { "curveModeBadge", { 320, 53, 80, 11 }, nullptr },
};

// Walks the table in order, so it checks position, visibility and tip, and also the stacking index
// of every widget.
TEST (Editor, EveryChildSitsAtItsPlaceInTheStackingOrderWithItsTooltip)
{
    OpenEditor open;
    // The widgets, then the tooltip window on top.
    ASSERT_EQ (open.content().getNumChildComponents(), static_cast<int> (std::size (children)) + 1);

    for (size_t i = 0; i < std::size (children); ++i)
    {
        const auto& expected = children[i];
        auto* child = open.content().getChildComponent (static_cast<int> (i));
        EXPECT_EQ (child->getBounds(), expected.bounds) << expected.name;
        // The badge shows only in the Analog mode (see EditorCurveMode).
        EXPECT_EQ (child->isVisible(), std::string (expected.name) != "curveModeBadge") << expected.name;

        // Children that are not tooltip clients compare as an empty string, which is what a null
        // `tooltip` entry becomes.
        auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (child);
        EXPECT_EQ (tooltipClient != nullptr ? tooltipClient->getTooltip() : juce::String(),
                   juce::String (expected.tooltip != nullptr ? expected.tooltip : "")) << expected.name;
    }

    // Background and lamp are checked by type as well because other tests cast index 0 and index 5
    // directly.
    EXPECT_NE (dynamic_cast<vorn::gui::Background*> (open.content().getChildComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<vorn::gui::ClipLed*> (open.content().getChildComponent (5)), nullptr);
}

/** The words on each line of a tip as the look-and-feel lays it out. */
std::vector<juce::StringArray> tooltipLines (const vorn::gui::LookAndFeel& lookAndFeel, const juce::String& tip)
{
    std::vector<juce::StringArray> lines;
    // Uses the look-and-feel's own tooltip layout, so the test sees the same line breaks the panel
    // would draw.
    const auto layout = lookAndFeel.layOutTooltip (tip);
    for (auto i = 0; i < layout.getNumLines(); ++i)
    {
        // `stringRange` gives each line's character span in the tip. Splitting that span on spaces
        // and newlines yields the words shown on that line.
        const auto range = layout.getLine (i).stringRange;
        lines.push_back (juce::StringArray::fromTokens (tip.substring (range.getStart(), range.getEnd()), " \n", {}));
    }
    return lines;
}

// Checks every tip the panel really exposes instead of the table, so a tip added to a widget is
// covered too.
TEST (Editor, EveryTooltipBreaksWithNoLoneWordOnALine)
{
    OpenEditor open;
    const vorn::gui::LookAndFeel lookAndFeel;
    auto tips = 0;

    for (auto* child : open.content().getChildren())
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (child);
        const auto tip = client != nullptr ? client->getTooltip() : juce::String();
        if (tip.isEmpty())
            continue;
        ++tips;

        // A tip of one word is its one line; otherwise every line holds two
        // words at least, and no paragraph takes more than two lines.
        const auto lines = tooltipLines (lookAndFeel, tip);
        std::string shown;
        for (const auto& line : lines)
            shown += "[" + line.joinIntoString (" ").toStdString() + "] ";

        // For a one-word tip `jmin (2, 1)` is 1, so its single line passes. Any longer tip needs
        // two words per line, which rules out a dangling last word.
        const auto words = juce::StringArray::fromTokens (tip, " \n", {}).size();
        for (const auto& line : lines)
            EXPECT_GE (line.size(), juce::jmin (2, words)) << tip << " is laid out as " << shown;
        // `fromLines` counts newline-separated paragraphs. A two-paragraph tip may therefore take
        // at most four lines, two per paragraph.
        EXPECT_LE (static_cast<int> (lines.size()), 2 * juce::StringArray::fromLines (tip).size()) << tip << " is laid out as " << shown;
    }
    // Nine is the number of table rows with a non-null tooltip: the two knobs, the two readouts,
    // the lamp, both slot buttons and both hot spots.
    EXPECT_EQ (tips, 9) << "tips found on the panel";
}

// The output knob steps in hundredths of a dB, and a double-click on either knob returns it to 0.
TEST (Editor, KnobsTakeTheirParametersRangesAndResetToZero)
{
    OpenEditor open;
    EXPECT_EQ (open.skimmingKnob().getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (open.outputKnob().getRange(), juce::Range<double> (-24.0, 0.0));
    EXPECT_NEAR (open.outputKnob().getInterval(), 0.01, 1e-6);
    EXPECT_DOUBLE_EQ (open.outputKnob().getDoubleClickReturnValue(), 0.0);
    EXPECT_DOUBLE_EQ (open.skimmingKnob().getDoubleClickReturnValue(), 0.0);
}

// The parameters are set before the editor exists. The readouts must therefore take their text at
// construction: 0.37 skimming shows as the whole percentage "37", and -6.5 dB as "-6.5".
TEST (Editor, ReadoutsShowTheParametersAsSoonAsItOpens)
{
    VornAudioProcessor processor;
    processor_test::setSkimming (processor, 0.37f);
    processor_test::setOutputDb (processor, -6.5f);

    auto editor = gui_test::openEditor (processor);
    auto& content = *editor->getChildComponent (0);
    EXPECT_EQ (dynamic_cast<juce::Label*> (content.getChildComponent (3))->getText(), "37");
    EXPECT_EQ (dynamic_cast<juce::Label*> (content.getChildComponent (4))->getText(), "-6.5");
}

// No tick is run here, so a host change must reach the knob and its readout without waiting for
// the editor's timer.
TEST (Editor, HostChangesMoveTheKnobAndItsReadout)
{
    OpenEditor open;
    processor_test::setOutputDb (open.processor, -12.3f);

    EXPECT_NEAR (open.outputKnob().getValue(), -12.3, 1e-5);
    EXPECT_EQ (open.outputReadout().getText(), "-12.3");
}

// One wheel step moves skimming from 0 to 0.12 and must be wrapped in exactly one begin/end
// gesture pair. This lets the host record a single undoable change.
TEST (Editor, AKnobTurnSetsTheParameterInOneGesture)
{
    OpenEditor open;
    gui_test::GestureCounter gestures (gui_test::parameter (open.processor, "DryWetParam"));

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    open.skimmingKnob().mouseWheelMove (gui_test::mouseEvent (open.skimmingKnob(), {}), wheel);

    EXPECT_FLOAT_EQ (gui_test::plainValue (open.processor, "DryWetParam"), 0.12f);
    EXPECT_EQ (open.skimmingReadout().getText(), "12");
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

/** The editor's refresh, as its timer runs it. */
void tick (juce::AudioProcessorEditor& editor) { dynamic_cast<juce::Timer&> (editor).timerCallback(); }

/** A press and release on a button, as the framework delivers a click. */
void click (juce::Button& button)
{
    // Calling `mouseDown` and `mouseUp` through the `Component` base still reaches the button's
    // overrides by virtual dispatch, so the click takes the framework's path.
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (gui_test::mouseEvent (button, gui_test::leftButton));
    component.mouseUp (gui_test::mouseEvent (button, {}));
}

// A processor already on slot B must light B at construction. The refresh timer is also checked to
// be running every 100 ms.
TEST (EditorSlots, OpeningOnSlotBLightsBAtOnce)
{
    VornAudioProcessor processor;
    processor.switchToSlot (1);
    auto editor = gui_test::openEditor (processor);
    auto& content = *editor->getChildComponent (0);

    EXPECT_FALSE (dynamic_cast<juce::Button*> (content.getChildComponent (6))->getToggleState());
    EXPECT_TRUE (dynamic_cast<juce::Button*> (content.getChildComponent (7))->getToggleState());
    EXPECT_TRUE (dynamic_cast<juce::Timer*> (editor.get())->isTimerRunning());
    EXPECT_EQ (dynamic_cast<juce::Timer*> (editor.get())->getTimerInterval(), 100);
}

// Each slot keeps its own values. Skimming 0.37 set on A survives B's 0.8 and returns, with its
// readout, when A is chosen again. Clicking A while A is active must leave 0.37 as it is.
TEST (EditorSlots, ClickingBThenABringsBackAsValuesAndTheActiveSlotsClickChangesNothing)
{
    OpenEditor open;
    auto& buttonA = open.child<juce::Button> (6);
    auto& buttonB = open.child<juce::Button> (7);
    auto& skimming = gui_test::parameter (open.processor, "DryWetParam");
    skimming.setValueNotifyingHost (0.37f);

    click (buttonA);
    EXPECT_EQ (open.processor.getActiveSlot(), 0);
    EXPECT_TRUE (buttonA.getToggleState());
    EXPECT_FLOAT_EQ (gui_test::plainValue (open.processor, "DryWetParam"), 0.37f);

    click (buttonB);
    EXPECT_EQ (open.processor.getActiveSlot(), 1);
    EXPECT_TRUE (buttonB.getToggleState());
    EXPECT_FALSE (buttonA.getToggleState());
    skimming.setValueNotifyingHost (0.8f);

    click (buttonA);
    EXPECT_EQ (open.processor.getActiveSlot(), 0);
    EXPECT_FLOAT_EQ (gui_test::plainValue (open.processor, "DryWetParam"), 0.37f);
    EXPECT_EQ (open.skimmingReadout().getText(), "37");
    EXPECT_TRUE (buttonA.getToggleState());
    EXPECT_FALSE (buttonB.getToggleState());
}

// A state restored under an open editor does not relight the buttons by itself; the next refresh
// tick must pick up slot B.
TEST (EditorSlots, AStateRestoredWithSlotBLightsBAtTheNextTick)
{
    VornAudioProcessor other;
    other.switchToSlot (1);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    OpenEditor open;
    open.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    tick (*open.editor);

    EXPECT_FALSE (open.child<juce::Button> (6).getToggleState());
    EXPECT_TRUE (open.child<juce::Button> (7).getToggleState());
}

/** Chooses an item of the panel's menu, as one click on it does. */
void chooseMenuItem (VornAudioProcessorEditor& editor, const juce::String& itemText)
{
    // The same menu holds both the zoom steps and the curve modes. Every item whose text matches
    // and that has an action is run once, as a click on it would.
    auto menu = editor.createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == itemText && items.getItem().action)
            items.getItem().action();
}

class EditorZoomTest : public testing::TestWithParam<int> {};

// Runs once per zoom step. The window, every widget's scaled place, the stored zoom and the single
// ticked step must all agree.
TEST_P (EditorZoomTest, OneClickInTheMenuZoomsTheWindowAndEveryWidgetAndIsTicked)
{
    const auto percent = GetParam();
    const auto scale = percent / 100.0f;
    OpenEditor open;
    auto& editor = dynamic_cast<VornAudioProcessorEditor&> (*open.editor);
    chooseMenuItem (editor, juce::String (percent) + " %");

    // `static_cast` truncates: at 125 % the width is 537.5 and becomes 537, while 300 by 1.25
    // gives exactly 375.
    EXPECT_EQ (editor.getWidth(), static_cast<int> (430 * scale));
    EXPECT_EQ (editor.getHeight(), static_cast<int> (300 * scale));
    EXPECT_EQ (open.processor.getZoomPercent(), percent);

    // Each widget keeps its place on the panel, scaled.
    for (size_t i = 0; i < std::size (children); ++i)
    {
        auto* child = open.content().getChildComponent (static_cast<int> (i));
        // `getLocalArea` maps the child's bounds into the editor's space through the content's
        // transform, so the unscaled table bounds times the scale must come out.
        EXPECT_EQ (editor.getLocalArea (child, child->getLocalBounds().toFloat()), children[i].bounds.toFloat() * scale) << children[i].name;
    }

    // Only items ending in " %" are collected, so the ticked curve mode does not count. Exactly
    // one zoom step may be ticked.
    auto ticked = juce::StringArray();
    auto menu = editor.createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().isTicked && items.getItem().text.endsWith (" %"))
            ticked.add (items.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray (juce::String (percent) + " %"));
}

INSTANTIATE_TEST_SUITE_P (Steps, EditorZoomTest, testing::Values (100, 125, 150, 175, 200));

// Going to 200 % and back to 100 % must leave no transform on the content and produce state bytes
// identical to those saved before any zoom was chosen.
TEST (EditorZoom, AtHundredPercentThePanelIsUntransformedAndTheStateUnchanged)
{
    OpenEditor open;
    auto& editor = dynamic_cast<VornAudioProcessorEditor&> (*open.editor);
    juce::MemoryBlock before;
    open.processor.getStateInformation (before);

    chooseMenuItem (editor, "200 %");
    chooseMenuItem (editor, "100 %");

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 430, 300));
    EXPECT_FALSE (open.content().isTransformed());
    juce::MemoryBlock after;
    open.processor.getStateInformation (after);
    EXPECT_EQ (after, before);
}

// The editor is put on the desktop so a popup menu can open. `dismissAllActiveMenus` returns true
// only if a menu was showing, which tells the two clicks apart.
TEST (EditorZoom, ARightClickOnThePanelOpensTheMenuAndALeftClickDoesNot)
{
    OpenEditor open;
    auto& editor = *open.editor;
    test_desktop::putOnDesktop (editor);

    editor.mouseDown (gui_test::mouseEvent (open.content(), gui_test::leftButton));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    editor.mouseDown (gui_test::mouseEvent (open.content(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

// With a host display scale of 2 and a 150 % zoom, the knob's area in the host window is the base
// area times 3.
TEST (EditorZoom, MultipliesWithTheHostsDisplayScale)
{
    OpenEditor open;
    auto& editor = dynamic_cast<VornAudioProcessorEditor&> (*open.editor);
    editor.setScaleFactor (2.0f);
    chooseMenuItem (editor, "150 %");

    // The knob's area as the host's window holds it: zoom times display scale.
    auto& knob = open.skimmingKnob();
    EXPECT_EQ (editor.getLocalArea (&knob, knob.getLocalBounds().toFloat()).transformedBy (editor.getTransform()),
               juce::Rectangle<float> (21.0f, 77.0f, 198.0f, 198.0f) * 3.0f);
}

// A saved zoom attribute to inject into a state, and the zoom percent the restored processor must
// end up with.
struct ZoomStateCase
{
    const char* name;
    const char* storedZoom; // nullptr: no zoom attribute
    int expected;
};

// Gives gtest a readable name when it prints a failing parameter.
std::ostream& operator<< (std::ostream& os, const ZoomStateCase& c) { return os << c.name; }

class EditorZoomStateTest : public testing::TestWithParam<ZoomStateCase> {};

// A state is saved with the output gain at 0.5, and its zoom attribute is overwritten as the case
// gives it. Restoring must yield the expected zoom, keep the gain and open the editor at the
// matching size.
TEST_P (EditorZoomStateTest, TheSessionReopensAtItsZoomAndKeepsItsValues)
{
    const auto& c = GetParam();
    VornAudioProcessor saved;
    gui_test::parameter (saved, "MasterGainParam").setValueNotifyingHost (0.5f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    // The state as a host stores it, with the zoom attribute as given.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    if (c.storedZoom != nullptr)
        xml->setAttribute ("zoom", c.storedZoom);
    // The edited XML is written back in the same binary form the processor produced, so
    // `setStateInformation` reads it like a host-stored state.
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    VornAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getZoomPercent(), c.expected);
    EXPECT_FLOAT_EQ (gui_test::parameter (restored, "MasterGainParam").getValue(), 0.5f) << "the rest of the state is read as before";

    const auto editor = gui_test::openEditor (restored);
    EXPECT_EQ (editor->getWidth(), static_cast<int> (430 * c.expected / 100.0f));
    EXPECT_EQ (editor->getHeight(), static_cast<int> (300 * c.expected / 100.0f));
}

// Each case falls back to 100 unless the text is a valid step. 4294967446 is 2^32 + 150, so a
// value cut to 32 bits would wrongly land on the valid step 150. The name lambda turns each case
// into its test's name.
INSTANTIATE_TEST_SUITE_P (States, EditorZoomStateTest, testing::Values (
    ZoomStateCase { "none", nullptr, 100 },
    ZoomStateCase { "150", "150", 150 },
    ZoomStateCase { "200", "200", 200 },
    ZoomStateCase { "not_a_step", "110", 100 },
    ZoomStateCase { "not_a_number", "big", 100 },
    ZoomStateCase { "negative", "-150", 100 },
    ZoomStateCase { "beyond_an_int", "4294967446", 100 }),
    [] (const auto& info) { return std::string (info.param.name); });

/** The items of the panel's menu that are ticked. */
juce::StringArray tickedItems (VornAudioProcessorEditor& editor)
{
    // Collects ticked items of both groups, zoom and curve mode, so one check covers both ticks.
    juce::StringArray ticked;
    auto menu = editor.createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().isTicked)
            ticked.add (items.getItem().text);
    return ticked;
}

vorn::gui::CurveModeBadge& badgeOf (const OpenEditor& open)
{
    // Index 10 is the badge, the topmost widget in the table.
    return open.child<vorn::gui::CurveModeBadge> (10);
}

// A fresh processor starts at 100 % in Classic with the badge hidden. Choosing a mode must switch
// the processor, move the tick and toggle the badge at once.
TEST (EditorCurveMode, TheMenuAfterARightClickSetsTheModeTicksItAndShowsTheBadge)
{
    OpenEditor open;
    auto& editor = dynamic_cast<VornAudioProcessorEditor&> (*open.editor);
    test_desktop::putOnDesktop (editor);

    editor.mouseDown (gui_test::mouseEvent (open.content(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (tickedItems (editor), juce::StringArray ("100 %", "Classic"));
    EXPECT_FALSE (badgeOf (open).isVisible());

    chooseMenuItem (editor, "Analog");
    EXPECT_EQ (open.processor.getCurveMode(), CurveMode::analog);
    EXPECT_EQ (tickedItems (editor), juce::StringArray ("100 %", "Analog"));
    EXPECT_TRUE (badgeOf (open).isVisible());

    chooseMenuItem (editor, "Classic");
    EXPECT_EQ (open.processor.getCurveMode(), CurveMode::classic);
    EXPECT_FALSE (badgeOf (open).isVisible());
}

// As with slot B, a restored Analog mode reaches the badge only at the next refresh tick.
TEST (EditorCurveMode, AStateRestoredInAnalogShowsTheBadgeAtTheNextTick)
{
    VornAudioProcessor other;
    other.setCurveMode (CurveMode::analog);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    OpenEditor open;
    open.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    tick (*open.editor);
    EXPECT_TRUE (badgeOf (open).isVisible());
}

TEST (EditorCurveMode, TheBadgeIsDrawnUnderTheProductNameOnlyInAnalogAndNothingElseMoves)
{
    OpenEditor classic;
    OpenEditor analog;
    // Only the second editor is switched to Analog, so the two snapshots differ in mode alone.
    dynamic_cast<VornAudioProcessorEditor&> (*analog.editor).setCurveMode (CurveMode::analog);

    const auto classicImage = classic.editor->createComponentSnapshot (classic.editor->getLocalBounds());
    const auto analogImage = analog.editor->createComponentSnapshot (analog.editor->getLocalBounds());

    // Mint letters in the badge's place in Analog; none there in Classic.
    const auto area = vorn::gui::curveModeBadgeBounds;
    // More than ten mint pixels inside the badge's bounds count as drawn letters, while Classic
    // must have none there.
    EXPECT_GT (gui_test::countPixels (analogImage, area, gui_test::isMint), 10);
    EXPECT_EQ (gui_test::countPixels (classicImage, area, gui_test::isMint), 0);

    // Everywhere else the two panels are the same pixels.
    for (auto y = 0; y < 300; ++y)
        for (auto x = 0; x < 430; ++x)
        {
            if (! area.contains (x, y))
            {
                // `ASSERT` stops at the first differing pixel, so a shifted widget reports one
                // coordinate instead of thousands of failures.
                ASSERT_EQ (analogImage.getPixelAt (x, y), classicImage.getPixelAt (x, y)) << x << ", " << y;
            }
        }
}

// The editor is closed before the state is read, so the zoom must be held by the processor itself.
// 175 % then reopens at 430 by 1.75, cut to 752, and 300 by 1.75, which is 525.
TEST (EditorZoom, TheZoomChosenIsSavedWithTheStateAndAnEditorOpenedLaterUsesIt)
{
    VornAudioProcessor processor;
    {
        const auto editor = gui_test::openEditor (processor);
        chooseMenuItem (dynamic_cast<VornAudioProcessorEditor&> (*editor), "175 %");
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("zoom"), "175");

    const auto reopened = gui_test::openEditor (processor);
    EXPECT_EQ (reopened->getWidth(), 752);
    EXPECT_EQ (reopened->getHeight(), 525);
}

TEST (EditorHotSpots, TheLogoOpensTheWebSiteAndTheCaptionOnlyShowsTheVersion)
{
    VornAudioProcessor processor;
    juce::StringArray opened;
    // The editor is built with a URL callback that only records the URL, so clicking the logo
    // opens nothing outside the test.
    VornAudioProcessorEditor editor (processor, processor.parameters,
                                     [&opened] (const juce::URL& url) { opened.add (url.toString (true)); });
    auto& content = *editor.getChildComponent (0);
    auto* logo = dynamic_cast<vorn::gui::HotSpot*> (content.getChildComponent (8));
    auto* version = dynamic_cast<vorn::gui::HotSpot*> (content.getChildComponent (9));
    ASSERT_NE (logo, nullptr);
    ASSERT_NE (version, nullptr);

    EXPECT_EQ (logo->getTooltip(), "okulaboratories.com");
    EXPECT_EQ (logo->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (version->getTooltip(), "OKU Laboratories Vorn v" VORN_VERSION_STRING);

    logo->mouseUp (gui_test::mouseEvent (*logo, {}));
    EXPECT_EQ (opened, juce::StringArray { "https://okulaboratories.com" });

    // A release on the version caption must not call the callback, so exactly one URL stays
    // recorded.
    version->mouseUp (gui_test::mouseEvent (*version, {}));
    EXPECT_EQ (opened.size(), 1);
}

// After the editor is destroyed, host-side changes to both parameters must reach no widget; the
// sanitizer build would flag a write into freed memory.
TEST (Editor, AParameterChangeAfterTheWindowClosedReachesNoWidget)
{
    VornAudioProcessor processor;
    {
        auto editor = gui_test::openEditor (processor);
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // With an attachment left behind this would write into a destroyed knob.
    gui_test::parameter (processor, "DryWetParam").setValueNotifyingHost (0.5f);
    gui_test::parameter (processor, "MasterGainParam").setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (gui_test::plainValue (processor, "DryWetParam"), 0.5f);
}

TEST (Editor, AReopenedWindowShowsTheLampDarkUntilTheNextClip)
{
    VornAudioProcessor processor;
    // The lamp is content child 5. Each editor has its own lamp, so this is looked up again for
    // each window.
    const auto lampOf = [] (juce::AudioProcessorEditor& editor) -> vorn::gui::ClipLed&
    {
        return *dynamic_cast<vorn::gui::ClipLed*> (editor.getChildComponent (0)->getChildComponent (5));
    };

    {
        auto editor = gui_test::openEditor (processor);
        // Setting the processor's clip flag and running the lamp's timer is how a clip reaches the
        // lamp.
        processor.clipFlag = true;
        lampOf (*editor).timerCallback();
        EXPECT_TRUE (lampOf (*editor).isLit());
    }

    // The new window's lamp starts dark, and one tick leaves it dark because the earlier hold
    // belonged to the destroyed lamp.
    auto editor = gui_test::openEditor (processor);
    auto& lamp = lampOf (*editor);
    EXPECT_FALSE (lamp.isLit());
    lamp.timerCallback();
    EXPECT_FALSE (lamp.isLit()) << "the hold lived in the closed window's lamp";

    // A fresh clip after reopening must light the new lamp.
    processor.clipFlag = true;
    lamp.timerCallback();
    EXPECT_TRUE (lamp.isLit());
}

TEST (Editor, DrawsAtTheDisplaysScaleWithoutBlur)
{
    OpenEditor open;
    // Snapshots at scale 1 and 2. The scale-2 image must have twice the pixels, 860 wide, not an
    // upscaled copy.
    const auto one = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f);
    const auto two = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 2.0f);
    ASSERT_EQ (two.getWidth(), 860);

    // The top bevel line is one device pixel high at scale 1 and two at
    // scale 2, and the row below it has the inner outline's colour, not a blend.
    for (auto x : { 150, 300 })
    {
        // Each red channel at device row 2y or 2y+1 must match the scale-1 row y within 2. The
        // 15-step drop between rows 0 and 1 proves they differ, so a blend would fail.
        const auto red = [] (const juce::Image& image, int px, int py) { return static_cast<int> (image.getPixelAt (px, py).getRed()); };
        EXPECT_NEAR (red (two, 2 * x, 0), red (one, x, 0), 2) << x;
        EXPECT_NEAR (red (two, 2 * x, 1), red (one, x, 0), 2) << x;
        EXPECT_NEAR (red (two, 2 * x, 2), red (one, x, 1), 2) << x;
        EXPECT_GT (red (one, x, 0) - red (one, x, 1), 15) << x;
    }
}

// The same as a host opening and closing the window while it plays, in this
// process so that the sanitizer build watches the editor's own code too.
TEST (Editor, OpensAndClosesFiftyTimesWhileAudioRunsAndClips)
{
    // The audio thread keeps processing blocks while editors open, tick and close, so GUI and
    // audio code run at the same time.
    VornAudioProcessor processor;
    AudioThread audio (processor);

    for (auto round = 0; round < 50; ++round)
    {
        auto editor = gui_test::openEditor (processor);
        ASSERT_EQ (editor->getWidth(), 430);
        // Runs both the lamp's timer and the editor's refresh each round, covering the paths that
        // read the processor's state from the GUI side.
        dynamic_cast<juce::Timer&> (*editor->getChildComponent (0)->getChildComponent (5)).timerCallback();
        dynamic_cast<juce::Timer&> (*editor).timerCallback();
        editor->createComponentSnapshot (editor->getLocalBounds());
    }

    // At least one processed block shows the audio really ran during the rounds.
    EXPECT_GT (audio.blocks(), 0);
}

// The processor must report each open editor as active and report none once the last one is
// closed.
TEST (Editor, OpensAndClosesAgainAndAgain)
{
    VornAudioProcessor processor;
    for (auto i = 0; i < 3; ++i)
    {
        auto editor = gui_test::openEditor (processor);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), 430);
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
