/*
 * Feeds StandaloneSettings one hand-written settings text per case. For each, isReadable must give
 * the case's verdict, and setAsideIfDamaged must report a move exactly when the text is
 * unreadable. Afterwards the file either stays under its own name or sits beside it with
 * ".damaged" added. A file as the app writes it and an empty file both count as readable. Texts
 * cut short, or with a saved-state value whose stated size is negative or larger than its text,
 * are set aside.
 */
#include "formats/StandaloneSettings.h"

#include <gtest/gtest.h>

using namespace vorn;

// The Standalone's settings file, checked before the app reads it: what the
// app writes is read, damage that would hang or end the app is set aside.
namespace
{
struct SettingsCase
{
    const char* name;
    const char* text;
    bool readable;
};

// Lets the test framework show a case by its name when printing it.
std::ostream& operator<< (std::ostream& os, const SettingsCase& c) { return os << c.name; }

class StandaloneSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P (StandaloneSettingsTest, ReadableFilesStayAndDamagedOnesAreSetAside)
{
    const auto& c = GetParam();
    // createTempFile only picks an unused path; it is then made a folder, so each case starts in
    // an empty one.
    const auto folder = juce::File::createTempFile ("vorn-settings");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Vorn.settings");
    file.replaceWithText (c.text);

    EXPECT_EQ (StandaloneSettings::isReadable (file), c.readable);
    // The return value reports whether the file was moved, so it must be the opposite of the
    // readable verdict.
    EXPECT_EQ (StandaloneSettings::setAsideIfDamaged (file), ! c.readable);
    EXPECT_EQ (file.existsAsFile(), c.readable);
    EXPECT_EQ (folder.getChildFile ("Vorn.settings.damaged").existsAsFile(), ! c.readable);
    folder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Files, StandaloneSettingsTest, testing::Values (
    SettingsCase { "as_the_app_writes_it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                   "  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;\"/>\n"
                   "  <VALUE name=\"filterState\" val=\"8.VMjLgfI.\"/>\n  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n", true },
    SettingsCase { "empty_file", "", true },
    SettingsCase { "cut_short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"filt", false },
    SettingsCase { "device_setup_cut_short", "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;AL\"/></PROPERTIES>", false },
    SettingsCase { "state_of_negative_size", "<PROPERTIES><VALUE name=\"filterState\" val=\"-6.5VMjLgfI\"/></PROPERTIES>", false },
    SettingsCase { "state_larger_than_its_text", "<PROPERTIES><VALUE name=\"filterState\" val=\"2000000000.VMjLgfI\"/></PROPERTIES>", false }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
