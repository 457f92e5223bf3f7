/*
 * Checks the processor's two parameters, each looked up by id in processor.parameters. The tests
 * cover how a plain value prints, how text parses back and is clamped, and the names, order,
 * ranges and defaults. They also check how normalised values map onto plain ones. Every test
 * builds a fresh processor, so a value set in one test never reaches another.
 */
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace
{
// The pointer is dereferenced without a check, so the id must exist.
juce::RangedAudioParameter& parameter (VornAudioProcessor& processor, const char* id)
{
    return *processor.parameters.getParameter (id);
}

struct TextCase
{
    const char* id;
    float plainValue;
    const char* text;
};

class ParameterTextTest : public testing::TestWithParam<TextCase> {};

TEST_P (ParameterTextTest, PlainValueShowsItsText)
{
    VornAudioProcessor processor;
    auto& p = parameter (processor, GetParam().id);
    // getText takes a normalised value, hence the conversion. The cases show Skimming printed as a
    // whole percent (0.37 gives "37") and Output printed with one decimal, so -3.26 gives "-3.3"
    // and -0.04 gives "-0.0".
    EXPECT_EQ (p.getText (p.convertTo0to1 (GetParam().plainValue), 100), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Texts, ParameterTextTest, testing::Values (
    TextCase { "DryWetParam", 0.0f, "0" },
    TextCase { "DryWetParam", 0.37f, "37" },
    TextCase { "DryWetParam", 1.0f, "100" },
    TextCase { "DryWetParam", 0.5f, "50" },
    TextCase { "MasterGainParam", -24.0f, "-24.0" },
    TextCase { "MasterGainParam", -6.5f, "-6.5" },
    TextCase { "MasterGainParam", 0.0f, "0.0" },
    TextCase { "MasterGainParam", -0.04f, "-0.0" },
    TextCase { "MasterGainParam", -12.0f, "-12.0" },
    TextCase { "MasterGainParam", -3.26f, "-3.3" }));

struct ParseCase
{
    const char* id;
    const char* text;
    float plainValue;
};

class ParameterParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P (ParameterParseTest, TextGivesClampedPlainValue)
{
    VornAudioProcessor processor;
    auto& p = parameter (processor, GetParam().id);
    // The cases show finite values out of range clamped to the range (250 gives 1, -40 gives -24)
    // and a percent text scaled by 1/100 ("1e2" gives 1). Text that is empty, not a number,
    // infinite, or too large for a float gives a plain 0.
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText (GetParam().text)), GetParam().plainValue);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Parsing, ParameterParseTest, testing::Values (
    ParseCase { "DryWetParam", "37", 0.37f },
    ParseCase { "DryWetParam", "37 %", 0.37f },
    ParseCase { "DryWetParam", "250", 1.0f },
    ParseCase { "DryWetParam", "-10", 0.0f },
    ParseCase { "DryWetParam", "abc", 0.0f },
    ParseCase { "DryWetParam", "", 0.0f },
    ParseCase { "MasterGainParam", "-6", -6.0f },
    ParseCase { "MasterGainParam", "-6.5dB", -6.5f },
    ParseCase { "MasterGainParam", "3", 0.0f },
    ParseCase { "MasterGainParam", "-40", -24.0f },
    ParseCase { "MasterGainParam", "", 0.0f },
    ParseCase { "MasterGainParam", "-0.0", 0.0f },
    ParseCase { "MasterGainParam", "loud", 0.0f },
    ParseCase { "DryWetParam", "nan", 0.0f },
    ParseCase { "DryWetParam", "inf", 0.0f },
    ParseCase { "DryWetParam", "1e2", 1.0f },
    ParseCase { "DryWetParam", "5e99999999999", 0.0f },
    ParseCase { "MasterGainParam", "-nan", 0.0f },
    ParseCase { "MasterGainParam", "-1e400", 0.0f },
    ParseCase { "MasterGainParam", "-1e0001", 0.0f },
    ParseCase { "MasterGainParam", "-1e4294967297", 0.0f }));
// clang-format on

TEST (ParameterText, EveryLegalValueRoundTripsThroughItsText)
{
    VornAudioProcessor processor;

    for (auto* id : { "DryWetParam", "MasterGainParam" })
    {
        auto& p = parameter (processor, id);
        const auto& range = p.getNormalisableRange();

        // A step of 0.37 is not a multiple of the 0.01 interval, so the loop visits values between
        // legal steps and snaps each one first.
        for (auto plain = range.start; plain <= range.end; plain += 0.37f)
        {
            const auto snapped = range.snapToLegalValue (plain);
            const auto text = p.getText (p.convertTo0to1 (snapped), 100);
            const auto parsed = p.convertFrom0to1 (p.getValueForText (text));
            // Output text keeps one decimal, so up to 0.05 can be lost; 0.051 allows that plus
            // float error.
            EXPECT_NEAR (parsed, snapped, 0.051f) << id << " " << text;
        }
    }
}

struct RangeCase
{
    const char* id;
    const char* name;
    const char* label;
    float start, end, interval, defaultPlain;
    int index;
};

class ParameterRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P (ParameterRangeTest, IdentityRangeAndDefault)
{
    VornAudioProcessor processor;
    const auto& c = GetParam();
    auto& p = parameter (processor, c.id);

    // The parameter must also sit at the given index in the processor's list: Skimming first,
    // Output second.
    EXPECT_EQ (processor.getParameters()[c.index], &p);
    EXPECT_EQ (p.getName (100), c.name);
    EXPECT_EQ (p.getLabel(), c.label);
    EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_TRUE (p.isAutomatable());

    const auto& range = p.getNormalisableRange();
    EXPECT_EQ (range.start, c.start);
    EXPECT_EQ (range.end, c.end);
    EXPECT_FLOAT_EQ (range.interval, c.interval);
    EXPECT_EQ (range.skew, 1.0f);
    EXPECT_FALSE (range.symmetricSkew);

    // The default is stored normalised, so it is converted back to a plain value to compare it.
    EXPECT_EQ (p.convertFrom0to1 (p.getDefaultValue()), c.defaultPlain);
    EXPECT_EQ (processor.parameters.getRawParameterValue (c.id)->load(), c.defaultPlain);
}

INSTANTIATE_TEST_SUITE_P (Both, ParameterRangeTest, testing::Values (
    RangeCase { "DryWetParam", "Skimming", "%", 0.0f, 1.0f, 0.01f, 0.0f, 0 },
    RangeCase { "MasterGainParam", "Output", "dB", -24.0f, 0.0f, 0.01f, 0.0f, 1 }));

TEST (ParameterRange, FreshProcessorHasNormalisedDefaultsZeroAndOne)
{
    VornAudioProcessor processor;
    // The normalised defaults are Skimming at 0, the bottom of its range, and Output at 1, which
    // is 0 dB at the top of its range.
    EXPECT_EQ (processor.getParameters().size(), 2);
    EXPECT_EQ (parameter (processor, "DryWetParam").getValue(), 0.0f);
    EXPECT_EQ (parameter (processor, "MasterGainParam").getValue(), 1.0f);
}

TEST (ParameterRange, HalfwayOutputIsMinusTwelveDecibels)
{
    VornAudioProcessor processor;
    parameter (processor, "MasterGainParam").setValueNotifyingHost (0.5f);
    // With a skew of 1 the mapping is linear, so 0.5 lands midway between -24 and 0.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("MasterGainParam")->load(), -12.0f);
}

TEST (ParameterRange, PlainValuesSnapToHundredths)
{
    VornAudioProcessor processor;
    auto& skimming = parameter (processor, "DryWetParam");
    // The interval of 0.01 snaps 0.3749 to 0.37 and -6.503 to -6.5. The second check is near
    // because -6.5 passes through normalised float values.
    skimming.setValueNotifyingHost (0.3749f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("DryWetParam")->load(), 0.37f);

    auto& output = parameter (processor, "MasterGainParam");
    output.setValueNotifyingHost (output.convertTo0to1 (-6.503f));
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("MasterGainParam")->load(), -6.5f, 1e-5f);
}
} // namespace
