/*
 * Tests the Readout that sits under a knob: the text it shows for a value, the value it takes from
 * typed text, and, through BoundReadout, what a user's typing, keys, clipboard and focus changes
 * send to a real parameter of a VornAudioProcessor. A committed value must reach the parameter in
 * one begin and end gesture and leave the canonical text behind; a commit without a number changes
 * nothing. The last test paints the readout into a 66 by 25 image and counts mint pixels to find
 * the text, the plate, and the empty face while the field is open.
 */
#include "GuiTestHelpers.h"
#include "PendingMessages.h"
#include "TestDesktop.h"
#include "gui/Knob.h"
#include "gui/Readout.h"
#include "gui/SharedFonts.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vorn;

using namespace gui_test;
using vorn::gui::Readout;
using Unit = vorn::gui::Readout::Unit;

namespace
{
struct TextCase
{
    double value;
    Unit unit;
    juce::String text;
};

class ReadoutTextTest : public testing::TestWithParam<TextCase> {};

TEST_P (ReadoutTextTest, ShowsTheCanonicalText)
{
    EXPECT_EQ (Readout::textForValue (GetParam().value, GetParam().unit), GetParam().text);
}

// Percentages show the value times 100 as a whole number, so 0.37 shows "37"; decibels show one
// decimal. A tiny negative such as -0.04 shows "0.0" with no minus, while -0.05 must show exactly
// what juce::String gives at one decimal, so that boundary follows the framework's rounding.
INSTANTIATE_TEST_SUITE_P (Values, ReadoutTextTest, testing::Values (
    TextCase { 0.37, Unit::percentage, "37" },
    TextCase { 0.0, Unit::percentage, "0" },
    TextCase { 1.0, Unit::percentage, "100" },
    TextCase { -6.5, Unit::decibels, "-6.5" },
    TextCase { -0.04, Unit::decibels, "0.0" },
    TextCase { 0.0, Unit::decibels, "0.0" },
    TextCase { -0.05, Unit::decibels, juce::String (-0.05, 1) },
    TextCase { -24.0, Unit::decibels, "-24.0" }));

struct TypedCase
{
    const char* typed;
    Unit unit;
    // nullopt when the text holds no number.
    std::optional<double> value;
};

std::ostream& operator<< (std::ostream& os, const TypedCase& c) { return os << '"' << c.typed << '"'; }

// In the table below, a comma works as a decimal point ("12,5" is 12.5 %, so 0.125; ",5" is
// 0.005), and out-of-range values are clamped. An exponent of four or more digits, as in
// "-1e0001", gives no number, while "-1e1" gives -10.
class ReadoutTypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P (ReadoutTypedTest, TypedTextGivesAClampedValueOrNothingWithoutANumber)
{
    // The same -24..0 bounds go with both units; the percentage cases still expect results in
    // 0..1, as "150" giving 1.0 shows.
    const auto value = Readout::valueForText (GetParam().typed, GetParam().unit, -24.0, 0.0);
    ASSERT_EQ (value.has_value(), GetParam().value.has_value());
    if (value)
    {
        EXPECT_DOUBLE_EQ (*value, *GetParam().value);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Texts, ReadoutTypedTest, testing::Values (
    TypedCase { "12,5", Unit::percentage, 0.125 },
    TypedCase { "150", Unit::percentage, 1.0 },
    TypedCase { "-3", Unit::percentage, 0.0 },
    TypedCase { "37.0", Unit::percentage, 0.37 },
    TypedCase { ",5", Unit::percentage, 0.005 },
    TypedCase { "-30", Unit::decibels, -24.0 },
    TypedCase { "6", Unit::decibels, 0.0 },
    TypedCase { "-6,5", Unit::decibels, -6.5 },
    TypedCase { "-0", Unit::decibels, 0.0 },
    TypedCase { "", Unit::percentage, std::nullopt },
    TypedCase { "", Unit::decibels, std::nullopt },
    TypedCase { "-", Unit::decibels, std::nullopt },
    TypedCase { "-.", Unit::decibels, std::nullopt },
    TypedCase { ",", Unit::percentage, std::nullopt },
    TypedCase { "abc", Unit::percentage, std::nullopt },
    TypedCase { "nan3", Unit::percentage, std::nullopt },
    TypedCase { "-inf1", Unit::decibels, std::nullopt },
    TypedCase { "1e99999999999", Unit::decibels, std::nullopt },
    TypedCase { "-1e0001", Unit::decibels, std::nullopt },
    TypedCase { "-1e4294967297", Unit::decibels, std::nullopt },
    TypedCase { "-1e1", Unit::decibels, -10.0 }));
// clang-format on

/** A read-out under a knob bound to a real parameter, as in the editor. */
struct BoundReadout
{
    // Members are built in declaration order, so the knob exists before the readout that takes it,
    // and the processor exists before the attachment made in the body. The attachment then sets
    // the knob from the parameter, and onValueChange keeps the text in step. The 66 by 25 bounds
    // match the image that paintedReadout paints into.
    BoundReadout (const char* idToUse, Unit unit) : id (idToUse), readout (knob, unit)
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, id, knob);
        knob.onValueChange = [this] { readout.refreshText(); };
        readout.setBounds (0, 0, 66, 25);
        readout.refreshText();
    }

    // Drops the attachment before any member, GestureCounter included, is destroyed.
    ~BoundReadout() { attachment.reset(); }

    /** Double-click, type, press Return. */
    void type (const juce::String& text)
    {
        readout.showEditor();
        auto* editor = readout.getCurrentTextEditor();
        editor->insertTextAtCaret (text);
        // false keeps the typed text, which commits it.
        readout.hideEditor (false);
    }

    const char* id;
    VornAudioProcessor processor;
    vorn::gui::Knob knob { 120.0f, 176.0f, 56.0f };
    Readout readout;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    // Counts begin and end gestures on the bound parameter; it is declared after the processor, so
    // the parameter exists when the counter is built.
    GestureCounter gestures { parameter (processor, id) };
};

TEST (ReadoutTyping, ACommittedValueReachesTheParameterInOneGestureAndTheTextIsCanonical)
{
    BoundReadout bound ("DryWetParam", Unit::percentage);
    bound.type ("12,5");

    // "12,5" is read as 12.5 %, that is 0.125, and the parameter's 0.01 interval snaps it to 0.13,
    // shown as 13.
    EXPECT_NEAR (plainValue (bound.processor, "DryWetParam"), 0.13f, 1e-6f) << "snapped to the 0.01 interval";
    EXPECT_EQ (bound.readout.getText(), "13");
    // One begin and one end: the whole commit is a single host gesture.
    EXPECT_EQ (bound.gestures.begins, 1);
    EXPECT_EQ (bound.gestures.ends, 1);
}

// Typed, then left for another window (the host's, say): the field loses
// the keyboard focus, and what was typed is committed as Return would.
TEST (ReadoutTyping, ATypedValueIsCommittedWhenTheFocusMovesAway)
{
    BoundReadout bound ("DryWetParam", Unit::percentage);
    juce::Component window;
    window.setBounds (0, 0, 100, 40);
    window.addAndMakeVisible (bound.readout);
    // The readout needs a window with a peer on the desktop, or its field could not hold the
    // keyboard focus.
    test_desktop::putOnDesktop (window);
    window.setVisible (true);

    bound.readout.showEditor();
    auto* editor = bound.readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->hasKeyboardFocus (false)) << "the display gave the window no focus";
    editor->insertTextAtCaret ("42");

    // Losing the focus commits through a queued message, so pending messages are delivered before
    // the checks; "42" becomes 0.42.
    editor->giveAwayKeyboardFocus();
    deliverPendingMessages();
    EXPECT_EQ (bound.readout.getCurrentTextEditor(), nullptr) << "the field closes";
    EXPECT_NEAR (plainValue (bound.processor, "DryWetParam"), 0.42f, 1e-6f);
    EXPECT_EQ (bound.readout.getText(), "42");
    EXPECT_EQ (bound.gestures.begins, 1);
    EXPECT_EQ (bound.gestures.ends, 1);
    // Taken off the desktop before the window on the stack is destroyed.
    window.removeFromDesktop();
}

TEST (ReadoutTyping, TheSameValueTypedDifferentlyGoesBackToItsCanonicalText)
{
    BoundReadout bound ("DryWetParam", Unit::percentage);
    // The synchronous notification sets the parameter through the attachment and refreshes the
    // text before the field opens.
    bound.knob.setValue (0.37, juce::sendNotificationSync);
    bound.type ("37.0");

    EXPECT_NEAR (plainValue (bound.processor, "DryWetParam"), 0.37f, 1e-6f);
    EXPECT_EQ (bound.readout.getText(), "37");
}

TEST (ReadoutTyping, OutputIsClamped)
{
    BoundReadout bound ("MasterGainParam", Unit::decibels);
    // -30 lies below the -24 dB floor and is clamped to it.
    bound.type ("-30");
    EXPECT_EQ (plainValue (bound.processor, "MasterGainParam"), -24.0f);
    EXPECT_EQ (bound.readout.getText(), "-24.0");
}

/** What a user may leave in the field before Return or a click elsewhere,
    with the value selected as the field opens. */
struct NoNumberCase
{
    const char* name;
    const char* id;
    Unit unit;
    double start;
    const char* typed; // nullptr: the field emptied
    const char* canonical;
};

std::ostream& operator<< (std::ostream& os, const NoNumberCase& c) { return os << c.name; }

class ReadoutNoNumberTest : public testing::TestWithParam<NoNumberCase> {};

TEST_P (ReadoutNoNumberTest, ACommitWithoutANumberChangesNothingAndRestoresTheText)
{
    const auto& c = GetParam();
    BoundReadout bound (c.id, c.unit);
    bound.knob.setValue (c.start, juce::sendNotificationSync);
    // Read after setValue, which may send gestures of its own, so only the commit's gestures are
    // compared.
    const auto gesturesBefore = bound.gestures.begins;

    bound.readout.showEditor();
    auto* editor = bound.readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    if (c.typed == nullptr)
        editor->clear();
    else
        editor->insertTextAtCaret (c.typed);
    bound.readout.hideEditor (false);

    EXPECT_NEAR (plainValue (bound.processor, c.id), c.start, 1e-6);
    EXPECT_EQ (bound.readout.getText(), c.canonical);
    EXPECT_EQ (bound.gestures.begins, gesturesBefore) << "no change gesture reaches the host";
}

INSTANTIATE_TEST_SUITE_P (Texts, ReadoutNoNumberTest, testing::Values (
    NoNumberCase { "output_emptied", "MasterGainParam", Unit::decibels, -24.0, nullptr, "-24.0" },
    NoNumberCase { "output_a_lone_minus", "MasterGainParam", Unit::decibels, -24.0, "-", "-24.0" },
    NoNumberCase { "output_a_lone_point", "MasterGainParam", Unit::decibels, -12.5, ".", "-12.5" },
    NoNumberCase { "skimming_emptied", "DryWetParam", Unit::percentage, 0.37, nullptr, "37" },
    NoNumberCase { "skimming_a_lone_comma", "DryWetParam", Unit::percentage, 0.37, ",", "37" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ReadoutTyping, ALetterKeyLeavesTheSelectedValueInPlace)
{
    BoundReadout bound ("MasterGainParam", Unit::decibels);
    bound.knob.setValue (-24.0, juce::sendNotificationSync);
    bound.readout.showEditor();
    auto* editor = bound.readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // The key is consumed, but the letter is filtered out, so the text and its selection stay as
    // they were.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('x', {}, 'x')));
    EXPECT_EQ (editor->getText(), "-24.0");
    EXPECT_EQ (editor->getHighlightedText(), "-24.0");

    editor->insertTextAtCaret ("7");
    EXPECT_EQ (editor->getText(), "7") << "a digit still replaces the selection";
    // true discards the edit.
    bound.readout.hideEditor (true);
}

TEST (ReadoutTyping, TheFieldTakesSixCharactersOfDigitsSignsAndSeparators)
{
    BoundReadout bound ("MasterGainParam", Unit::decibels);
    bound.readout.showEditor();
    auto* editor = bound.readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getText(), "0.0");
    EXPECT_EQ (editor->getHighlightedText(), "0.0") << "typing replaces the shown value";

    // Letters are dropped and the field keeps six characters: "-1x2,3a4567" filters to "-12,34567"
    // and is cut to "-12,34".
    editor->insertTextAtCaret ("-1x2,3a4567");
    EXPECT_EQ (editor->getText(), "-12,34");
    // The field must use the shared gothic typeface at size 17.
    EXPECT_EQ (editor->getFont().getTypefacePtr(), juce::SharedResourcePointer<vorn::gui::SharedFonts>()->getGothicFont (17.0f, 0.0f).getTypefacePtr());

    bound.readout.hideEditor (true);
    EXPECT_EQ (plainValue (bound.processor, "MasterGainParam"), 0.0f) << "Escape discards the edit";
}

/** A user's editing in the opened field, key by key: a character types
    itself, the others name a key; the field's text and the value committed
    by Return follow. */
struct EditingCase
{
    const char* name;
    const char* id;
    Unit unit;
    double start;
    const char* clipboard;
    std::vector<std::string> keys;
    const char* fieldText;
    double committed;
};

std::ostream& operator<< (std::ostream& os, const EditingCase& c) { return os << c.name; }

// Maps a key name from a case to a KeyPress; Cut, Paste and SelectAll use the command modifier.
// Any other name must be a single character, which types itself.
juce::KeyPress keyNamed (const std::string& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == "Backspace") return juce::KeyPress (juce::KeyPress::backspaceKey);
    if (key == "Delete") return juce::KeyPress (juce::KeyPress::deleteKey);
    if (key == "Left") return juce::KeyPress (juce::KeyPress::leftKey);
    if (key == "Right") return juce::KeyPress (juce::KeyPress::rightKey);
    if (key == "Home") return juce::KeyPress (juce::KeyPress::homeKey);
    if (key == "End") return juce::KeyPress (juce::KeyPress::endKey);
    if (key == "Cut") return juce::KeyPress ('x', command, 0);
    if (key == "Paste") return juce::KeyPress ('v', command, 0);
    if (key == "SelectAll") return juce::KeyPress ('a', command, 0);
    jassert (key.size() == 1);
    return juce::KeyPress (key[0], {}, static_cast<juce::juce_wchar> (key[0]));
}

void editAsAUser (const EditingCase& c)
{
    BoundReadout bound (c.id, c.unit);
    bound.knob.setValue (c.start, juce::sendNotificationSync);
    // The clipboard is filled before the field opens, so Paste finds the case's text.
    juce::SystemClipboard::copyTextToClipboard (c.clipboard);

    bound.readout.showEditor();
    auto* editor = bound.readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    for (const auto& key : c.keys)
        EXPECT_TRUE (editor->keyPressed (keyNamed (key))) << key;

    EXPECT_EQ (editor->getText(), c.fieldText);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    deliverPendingMessages(); // the field reports Return through a message
    EXPECT_EQ (bound.readout.getCurrentTextEditor(), nullptr) << "Return closes the field";
    EXPECT_NEAR (plainValue (bound.processor, c.id), c.committed, 1e-6);
}

class ReadoutEditingTest : public testing::TestWithParam<EditingCase> {};

TEST_P (ReadoutEditingTest, KeysEditTheFieldAsInAnyTextFieldAndReturnCommits)
{
    editAsAUser (GetParam());
}

// Worked cases: "37" with End and Backspace leaves "3", committed as 0.03. Home, Right and "1" in
// "-6.5" give "-16.5". End, Left, Left and Backspace remove the 6 and leave "-.5", which commits
// -0.5.
INSTANTIATE_TEST_SUITE_P (Keys, ReadoutEditingTest, testing::Values (
    EditingCase { "backspace_at_the_end", "DryWetParam", Unit::percentage, 0.37, "", { "End", "Backspace" }, "3", 0.03 },
    EditingCase { "backspace_empties_the_selection_then_digits", "DryWetParam", Unit::percentage, 0.37, "", { "Backspace", "End", "5", "0" }, "50", 0.5 },
    EditingCase { "delete_at_the_start", "DryWetParam", Unit::percentage, 0.37, "", { "Home", "Delete" }, "7", 0.07 },
    EditingCase { "caret_moved_into_the_number", "MasterGainParam", Unit::decibels, -6.5, "", { "Home", "Right", "1" }, "-16.5", -16.5 },
    EditingCase { "left_then_backspace", "MasterGainParam", Unit::decibels, -6.5, "", { "End", "Left", "Left", "Backspace" }, "-.5", -0.5 },
    EditingCase { "select_all_and_type", "MasterGainParam", Unit::decibels, -6.5, "", { "End", "SelectAll", "-", "3" }, "-3", -3.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The display's one clipboard is shared by every test process that runs at
// the same time: the cases that cut or paste run one after another here.
TEST (ReadoutTyping, CutAndPasteEditTheFieldAsInAnyTextField)
{
    // Cutting "7" leaves the field empty; "1" is typed and the cut "7" pasted after it, giving
    // "17". Pasted "-3.5 dB" keeps only "-3.5". Pasted "abc" inserts nothing, so the selected "37"
    // stays.
    for (const auto& c : { EditingCase { "cut_then_a_digit", "DryWetParam", Unit::percentage, 0.37, "", { "Cut", "End", "8" }, "8", 0.08 },
                           EditingCase { "cut_then_pasted_back_after_a_digit", "DryWetParam", Unit::percentage, 0.07, "", { "Cut", "1", "Paste" }, "17", 0.17 },
                           EditingCase { "a_pasted_number", "DryWetParam", Unit::percentage, 0.37, "12,5", { "Paste" }, "12,5", 0.13 },
                           EditingCase { "pasted_text_with_letters_keeps_its_number", "MasterGainParam", Unit::decibels, -6.5, "-3.5 dB", { "Paste" }, "-3.5", -3.5 },
                           EditingCase { "pasted_text_without_a_number_leaves_the_value", "DryWetParam", Unit::percentage, 0.37, "abc", { "Paste" }, "37", 0.37 } })
    {
        // Names the case in any failure raised inside editAsAUser.
        SCOPED_TRACE (c.name);
        editAsAUser (c);
    }
}

// Paints only the readout itself, not any child such as the open field, into a transparent image
// the size of its bounds.
juce::Image paintedReadout (Readout& readout)
{
    juce::Image image (juce::Image::ARGB, 66, 25, true);
    juce::Graphics g (image);
    readout.paint (g);
    return image;
}

int countMint (const juce::Image& image)
{
    auto count = 0;
    for (auto y = 0; y < image.getHeight(); ++y)
        for (auto x = 0; x < image.getWidth(); ++x)
            count += isMint (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

TEST (ReadoutFace, ShowsItsTextOnThePlateExceptWhileEditing)
{
    BoundReadout bound ("MasterGainParam", Unit::decibels);
    bound.knob.setValue (-6.5, juce::sendNotificationSync);

    const auto shown = paintedReadout (bound.readout);
    // Pixel (1, 12) opaque is the plate, pixel (4, 12) with red under 0x12 is the well, and more
    // than 20 mint pixels show the text.
    EXPECT_EQ (shown.getPixelAt (1, 12).getAlpha(), 0xff) << "the plate covers the read-out";
    EXPECT_LT (shown.getPixelAt (4, 12).getRed(), 0x12) << "the dark well";
    EXPECT_GT (countMint (shown), 20);

    // The number sits left of the centre, the small unit right of it.
    EXPECT_GT (countMint (shown.getClippedImage ({ 10, 0, 23, 25 })), 10);
    EXPECT_GT (countMint (shown.getClippedImage ({ 40, 0, 16, 25 })), 0);

    bound.readout.showEditor();
    const auto editing = paintedReadout (bound.readout);
    EXPECT_EQ (editing.getPixelAt (1, 12).getAlpha(), 0xff);
    // While the field is open, the readout paints no text of its own.
    EXPECT_EQ (countMint (editing), 0);
    bound.readout.hideEditor (true);
}
} // namespace
