/*
 * Checks how VornAudioProcessor saves and restores its state and its two A/B slots. A saved blob
 * holds four magic bytes, a little-endian text length, the XML text and a trailing zero byte. The
 * helpers save, parse and restore blobs, and build them either through the framework (blobOf) or
 * byte by byte (rawBlobOf) when the framework's reader must not see the text. The tests pin the
 * layout, round trips, and the refusal of malformed blobs without any setting changing. They also
 * cover random and mutated blobs, and how switching, storing and restoring move values between the
 * parameters and the root's abA/abB properties.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vorn;

using namespace processor_test;

namespace
{
// Returns the whole blob getStateInformation writes, header and trailing zero included, so tests
// can compare saves byte for byte.
juce::MemoryBlock saveState (VornAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Parses a saved blob back into its XML tree; the framework gives null when the bytes are not one
// of its XML blobs.
std::unique_ptr<juce::XmlElement> savedXml (VornAudioProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

void restore (VornAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// The text must be well-formed, since the parsed tree is dereferenced as it stands.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

/** A blob around text that the framework's XML reader must not be given. */
juce::MemoryBlock rawBlobOf (const char* text)
{
    // Same layout as a saved blob: magic, then the text length without its terminator, then the
    // text and one zero byte. The header therefore passes, and only the text is at fault.
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356); // "VC2!"
    blob.writeInt (static_cast<int> (std::strlen (text)));
    blob.write (text, std::strlen (text));
    blob.writeByte (0);
    return blob.getMemoryBlock();
}

float plainValue (VornAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

double slotProperty (VornAudioProcessor& processor, const char* name)
{
    return processor.parameters.state.getProperty (name);
}

// Output normalised on a -24 to 0 dB range: -3 dB gives 21 / 24 = 0.875. The slot cases below
// likewise expect 0.5 to read back as -12 dB and 1 as 0 dB.
const auto minusThreeNormalised = (-3.0f + 24.0f) / 24.0f;

//==============================================================================
TEST (SavedState, FreshInstanceHasTheDocumentedLayout)
{
    VornAudioProcessor processor;
    EXPECT_EQ (processor.getActiveSlot(), 0);

    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Four magic bytes, four length bytes and the final zero make nine, so anything larger carries
    // some text.
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field counts the text only, so the text plus the nine header and terminator bytes
    // must fill the block exactly.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length + 9u, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (length));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("OKUVORNSETTINGS"));
    // A fresh instance has never switched or stored a slot, so no slot property is written.
    for (auto* name : { "abSlot", "abA0", "abA1", "abB0", "abB1" })
        EXPECT_FALSE (xml->hasAttribute (name)) << name;

    // Exactly two PARAM children, Skimming (DryWetParam) before Output (MasterGainParam).
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "DryWetParam");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "MasterGainParam");
    // Output's default plain value is 0 dB.
    EXPECT_EQ (xml->getChildElement (1)->getDoubleAttribute ("value"), 0.0);
}

TEST (SavedState, RestoreBringsBackParametersAndSlots)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.4f);
    setOutputDb (processor, -3.0f);
    // Leaving A stores 0.4 and -3 dB into abA0/abA1. B, never stored before, is filled with the
    // same values. The 0.8 then set on B stays live, unstored, until B is left.
    processor.switchToSlot (1);
    setSkimming (processor, 0.8f);
    const auto saved = saveState (processor);

    setSkimming (processor, 0.1f);
    setOutputDb (processor, -20.0f);
    processor.switchToSlot (0);
    // Restoring must undo every edit made after the save: live parameters, active slot and slot
    // properties alike.
    restore (processor, saved);

    EXPECT_FLOAT_EQ (plainValue (processor, "DryWetParam"), 0.8f);
    EXPECT_FLOAT_EQ (plainValue (processor, "MasterGainParam"), -3.0f);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abA0")), 0.4f);
    // abB0 holds the copy made when B was first entered, not the live 0.8, because B was never
    // left before the save.
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abB0")), 0.4f);
}

TEST (SavedState, SaveRestoreSaveIsByteIdentical)
{
    VornAudioProcessor original;
    setSkimming (original, 0.37f);
    setOutputDb (original, -6.5f);
    original.switchToSlot (1);
    setOutputDb (original, -12.25f);
    const auto first = saveState (original);

    VornAudioProcessor restored;
    restore (restored, first);
    // A restored state must save to the very bytes it came from, both with slots filled and for a
    // fresh instance without slot properties.
    EXPECT_EQ (saveState (restored), first);

    VornAudioProcessor fresh;
    const auto freshBlob = saveState (fresh);
    VornAudioProcessor freshRestored;
    restore (freshRestored, freshBlob);
    EXPECT_EQ (saveState (freshRestored), freshBlob);
}

//==============================================================================
struct RefusedCase
{
    const char* name;
    // Builds the blob to refuse from a valid saved one, or ignores that one and builds its own.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& valid)> make;
};

std::ostream& operator<< (std::ostream& os, const RefusedCase& c) { return os << c.name; }

class RefusedStateTest : public testing::TestWithParam<RefusedCase> {};

TEST_P (RefusedStateTest, LeavesEverySettingUnchanged)
{
    // The source differs from the target on every count (skimming, output, slot 1), so a partly
    // applied blob would show.
    VornAudioProcessor source;
    setSkimming (source, 0.9f);
    setOutputDb (source, -1.0f);
    source.switchToSlot (1);
    const auto valid = saveState (source);

    VornAudioProcessor processor;
    setSkimming (processor, 0.25f);
    setOutputDb (processor, -7.0f);
    const auto before = saveState (processor);

    const auto blob = GetParam().make (valid);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    // A refused blob changes nothing. The save must match the one before byte for byte, and
    // skimming, slot and curve mode must keep their values.
    EXPECT_EQ (saveState (processor), before);
    EXPECT_FLOAT_EQ (plainValue (processor, "DryWetParam"), 0.25f);
    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_EQ (processor.getCurveMode(), CurveMode::classic);
}

// Edits the saved XML as text and wraps it again through blobOf. A from-string that never occurs
// leaves the blob valid, which the guard test below checks for the fragments used here.
juce::MemoryBlock replaced (const juce::MemoryBlock& valid, const juce::String& from, const juce::String& to)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), static_cast<int> (valid.getSize()));
    return blobOf (xml->toString().replace (from, to));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Blobs, RefusedStateTest, testing::Values (
    RefusedCase { "other_root", [] (const auto&) { return blobOf ("<OTHERPLUGIN><PARAM id=\"DryWetParam\" value=\"1\"/></OTHERPLUGIN>"); } },
    RefusedCase { "no_magic", [] (const auto& valid) { auto b = valid; static_cast<char*> (b.getData())[0] = 'X'; return b; } },
    RefusedCase { "plain_xml", [] (const auto& valid)
        {
            // The bare XML text, with neither magic nor length header.
            const auto text = juce::AudioProcessor::getXmlFromBinary (valid.getData(), static_cast<int> (valid.getSize()))->toString();
            return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        } },
    RefusedCase { "cut_inside_xml", [] (const auto& valid) { return juce::MemoryBlock (valid.getData(), valid.getSize() / 2); } },
    RefusedCase { "header_only", [] (const auto& valid) { return juce::MemoryBlock (valid.getData(), 8); } },
    RefusedCase { "empty", [] (const auto&) { return juce::MemoryBlock(); } },
    RefusedCase { "invalid_utf8", [] (const auto& valid) { auto b = valid; static_cast<juce::uint8*> (b.getData())[b.getSize() - 4] = 0xf0; return b; } },
    RefusedCase { "nan_parameter", [] (const auto& valid) { return replaced (valid, "value=\"0.8999999761581421\"", "value=\"nan\""); } },
    RefusedCase { "inf_parameter", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"inf\""); } },
    RefusedCase { "text_parameter", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"loud\""); } },
    RefusedCase { "nan_slot", [] (const auto& valid) { return replaced (valid, "abA0=\"", "abA0=\"nan\" x=\""); } },
    RefusedCase { "infinite_slot", [] (const auto& valid) { return replaced (valid, "abB1=\"", "abB1=\"-inf\" x=\""); } },
    RefusedCase { "huge_slot", [] (const auto& valid) { return replaced (valid, "abB1=\"", "abB1=\"1e999\" x=\""); } },
    RefusedCase { "tag_in_other_case", [] (const auto& valid) { return replaced (replaced (valid, "<OKUVORNSETTINGS", "<OKUVORNSETTInGS"), "</OKUVORNSETTINGS", "</OKUVORNSETTInGS"); } },
    // Found by fuzzing: this text would keep the framework's XML reader busy forever.
    RefusedCase { "attributes_cut_short", [] (const auto&) { return rawBlobOf ("<OKUVORNSETTINGS><PARAM=8\"id=\"aste<?xml-?>inPar>"); } },
    RefusedCase { "overlong_zero_in_a_value", [] (const auto&) { return rawBlobOf ("<OKUVORNSETTINGS><PARAM id=\"DryWetParam\" value=\"0.5\xc0\x80\"/></OKUVORNSETTINGS>"); } },
    RefusedCase { "attribute_twice", [] (const auto&) { return rawBlobOf ("<OKUVORNSETTINGS abA0=\"0.5\" abA0=\"}.0\"><PARAM id=\"DryWetParam\" value=\"0.5\"/></OKUVORNSETTINGS>"); } },
    RefusedCase { "parameter_in_another_tag", [] (const auto& valid) { return replaced (valid, "<PARAM id=\"DryWetParam\" value=\"0.8999999761581421\"/>", "<P id=\"DryWetParam\" value=\"1e999\"/>"); } },
    RefusedCase { "endless_exponent", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"1e99999999999\""); } },
    RefusedCase { "four_digit_exponent", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"-1e0001\""); } },
    RefusedCase { "ten_digit_exponent", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"-1e4294967297\""); } },
    RefusedCase { "two_points", [] (const auto& valid) { return replaced (valid, "value=\"-1.0\"", "value=\"-1.0.5\""); } },
    RefusedCase { "unknown_curve_mode", [] (const auto& valid) { return replaced (valid, "abA0=\"", "curve=\"digital\" abA0=\""); } },
    RefusedCase { "curve_mode_in_other_case", [] (const auto& valid) { return replaced (valid, "abA0=\"", "curve=\"Analog\" abA0=\""); } },
    RefusedCase { "empty_curve_mode", [] (const auto& valid) { return replaced (valid, "abA0=\"", "curve=\"\" abA0=\""); } }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

TEST (SavedState, RefusalCasesReallyChangeTheValidBlob)
{
    // Guards the table above: each textual edit must hit the saved text.
    VornAudioProcessor source;
    // Same source as the refusal cases, so the text holds the very fragments the table replaces.
    // 0.8999999761581421 is 0.9f printed with double precision.
    setSkimming (source, 0.9f);
    setOutputDb (source, -1.0f);
    source.switchToSlot (1);
    const auto text = savedXml (source)->toString();

    for (auto* fragment : { "value=\"0.8999999761581421\"", "value=\"-1.0\"", "abA0=\"", "abB1=\"" })
        EXPECT_TRUE (text.contains (fragment)) << fragment << " in " << text;
}

TEST (SavedState, RandomAndMutatedBlobsNeverCrashOrBreakTheState)
{
    VornAudioProcessor source;
    setSkimming (source, 0.6f);
    source.switchToSlot (1);
    const auto valid = saveState (source);

    // A fixed seed makes every round repeat from run to run.
    juce::Random random (1234);
    VornAudioProcessor processor;
    // Random blobs must never be accepted, so one fresh instance serves every even round, and its
    // save stays the reference.
    const auto before = saveState (processor);

    for (auto round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob;

        if (round % 2 == 0)
        {
            // Random bytes, half of them behind a correct magic number.
            blob.setSize (static_cast<size_t> (random.nextInt (200)));
            random.fillBitsRandomly (blob.getData(), blob.getSize());
            // Every fourth round with at least four bytes gets the right magic in front, so checks
            // past the magic are reached too.
            if (round % 4 == 0 && blob.getSize() >= 4)
                blob.copyFrom ("VC2!", 0, 4);

            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            ASSERT_EQ (saveState (processor), before) << "round " << round;
            continue;
        }

        // A saved state with a few bytes flipped, dropped or cut off.
        blob = valid;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        // nextInt on the range 1 to 5 excludes its end, so one to four bytes are overwritten, each
        // with any value, possibly its own.
        for (auto flips = random.nextInt ({ 1, 5 }); --flips >= 0;)
            bytes[random.nextInt (static_cast<int> (blob.getSize()))] = static_cast<juce::uint8> (random.nextInt (256));
        // Half the time the whole blob is given; otherwise a length from 0 up to one byte short
        // cuts it anywhere.
        const auto size = random.nextBool() ? static_cast<int> (blob.getSize()) : random.nextInt (static_cast<int> (blob.getSize()));

        // A mutated blob may still be accepted, so each gets a fresh target, and only a sane
        // result is demanded.
        VornAudioProcessor target;
        target.setStateInformation (blob.getData(), size);

        for (auto* id : { "DryWetParam", "MasterGainParam" })
        {
            const auto value = plainValue (target, id);
            const auto& range = target.parameters.getParameter (id)->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (value)) << "round " << round;
            // A range's contains excludes its end, so the maximum is admitted separately.
            ASSERT_TRUE (range.getRange().contains (value) || value == range.end) << "round " << round;
        }
        ASSERT_TRUE (target.getActiveSlot() == 0 || target.getActiveSlot() == 1);
        // Switching recalls the other slot, so slot values the blob brought in are applied too and
        // must not crash.
        target.switchToSlot (1 - target.getActiveSlot());
    }
}

//==============================================================================
class SlotListener : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged (int index, float) override
    {
        events.add ("value " + juce::String (index));
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "begin " : "end ") + juce::String (index));
    }

    juce::StringArray events;
};

TEST (Slots, TheDocumentedSequence)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.4f);
    setOutputDb (processor, -3.0f);

    processor.switchToSlot (1);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_EQ (static_cast<int> (processor.parameters.state.getProperty ("abSlot")), 1);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abA0")), 0.4f);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abB0")), 0.4f);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abA1")), minusThreeNormalised);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abB1")), minusThreeNormalised);
    EXPECT_FLOAT_EQ (plainValue (processor, "DryWetParam"), 0.4f);
    EXPECT_FLOAT_EQ (plainValue (processor, "MasterGainParam"), -3.0f);

    setSkimming (processor, 0.8f);

    SlotListener listener;
    // Listeners are added after the edits, so only the events of the switch below are recorded.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (&listener);

    // Leaving B stores 0.8 into abB0, then recalls A's 0.4 and -3 dB.
    processor.switchToSlot (0);

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&listener);

    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abB0")), 0.8f);
    EXPECT_FLOAT_EQ (plainValue (processor, "DryWetParam"), 0.4f);
    EXPECT_FLOAT_EQ (plainValue (processor, "MasterGainParam"), -3.0f);

    // Each recall is one complete gesture, Skimming first.
    EXPECT_EQ (listener.events, juce::StringArray ({ "begin 0", "value 0", "end 0", "begin 1", "value 1", "end 1" }));
}

TEST (Slots, SwitchingToTheActiveSlotDoesNothing)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.3f);
    const auto before = saveState (processor);

    // On a fresh instance, switching to the slot already active stores nothing: no abA0 appears
    // and the blob is unchanged.
    processor.switchToSlot (0);
    EXPECT_EQ (saveState (processor), before);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("abA0"));

    processor.switchToSlot (1);
    setSkimming (processor, 0.7f);
    // The same holds on B with slot properties present: a repeated switch leaves the live 0.7
    // unstored and the tree as it was.
    const auto onB = processor.parameters.state.createCopy();
    processor.switchToSlot (1);
    EXPECT_TRUE (processor.parameters.state.isEquivalentTo (onB));
}

TEST (Slots, SlotNumbersOtherThanOneMeanA)
{
    VornAudioProcessor processor;
    // switchToSlot treats 7 as slot A, and switching to A from A stores nothing.
    processor.switchToSlot (7);
    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("abA0"));

    setSkimming (processor, 0.55f);
    // storeSlot (7) must write both abB properties and leave abA untouched.
    processor.storeSlot (7);
    EXPECT_FLOAT_EQ (static_cast<float> (slotProperty (processor, "abB0")), 0.55f);
    EXPECT_TRUE (processor.parameters.state.hasProperty ("abB1"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("abA0"));

    // The letter follows the first argument (0 gives A, -1 gives B), and the digit follows the
    // second.
    EXPECT_EQ (VornAudioProcessor::slotPropertyName (0, 1).toString(), "abA1");
    EXPECT_EQ (VornAudioProcessor::slotPropertyName (-1, 0).toString(), "abB0");
}

TEST (Slots, SlotChangesStayOutOfTheUndoHistory)
{
    VornAudioProcessor processor;
    processor.switchToSlot (1);
    processor.switchToSlot (0);
    // Slot switches must leave nothing to undo.
    EXPECT_FALSE (processor.parameters.undoManager->canUndo());
}

struct RestoredSlotCase
{
    const char* name;
    // Goes inside the root tag, ahead of two PARAMs at 0.2 and -2 dB.
    const char* rootAttributes;
    // What the other slot recalls once switched to.
    float expectedSkimming, expectedOutputDb;
    int activeSlot;
};

std::ostream& operator<< (std::ostream& os, const RestoredSlotCase& c) { return os << c.name; }

class RestoredSlotTest : public testing::TestWithParam<RestoredSlotCase> {};

// The restored instance sits on one slot; switching recalls the other.
TEST_P (RestoredSlotTest, RecallClampsAndFillsMissingValues)
{
    const auto& c = GetParam();
    VornAudioProcessor processor;
    // Live values become 0.2 and -2 dB, so a slot with nothing stored is seen keeping them.
    restore (processor, blobOf (juce::String ("<OKUVORNSETTINGS ") + c.rootAttributes + ">"
                                "<PARAM id=\"DryWetParam\" value=\"0.2\"/><PARAM id=\"MasterGainParam\" value=\"-2.0\"/>"
                                "</OKUVORNSETTINGS>"));

    EXPECT_EQ (processor.getActiveSlot(), c.activeSlot);
    // 1 - activeSlot is the other slot.
    processor.switchToSlot (1 - c.activeSlot);

    EXPECT_FLOAT_EQ (plainValue (processor, "DryWetParam"), c.expectedSkimming);
    EXPECT_FLOAT_EQ (plainValue (processor, "MasterGainParam"), c.expectedOutputDb);
}

INSTANTIATE_TEST_SUITE_P (Trees, RestoredSlotTest, testing::Values (
    RestoredSlotCase { "clamped_above", "abSlot=\"1\" abA0=\"1.7\" abA1=\"0.5\"", 1.0f, -12.0f, 1 },
    RestoredSlotCase { "clamped_below", "abSlot=\"1\" abA0=\"-3\" abA1=\"2\"", 0.0f, 0.0f, 1 },
    RestoredSlotCase { "missing_output", "abB0=\"0.6\"", 0.6f, -24.0f, 0 },
    RestoredSlotCase { "slot_two_reads_a", "abSlot=\"2\" abB0=\"0.3\" abB1=\"1\"", 0.3f, 0.0f, 0 },
    RestoredSlotCase { "never_stored_copies", "abSlot=\"1\"", 0.2f, -2.0f, 1 },
    RestoredSlotCase { "slot_one_and_a_bit_reads_b", "abSlot=\"1.7\" abA0=\"0.3\" abA1=\"1\"", 0.3f, 0.0f, 1 },
    RestoredSlotCase { "slot_beyond_int_reads_a", "abSlot=\"99999999999\" abB0=\"0.3\" abB1=\"1\"", 0.3f, 0.0f, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
