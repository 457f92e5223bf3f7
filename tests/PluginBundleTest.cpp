#include "HostedPlugin.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Reads the built plug-in binaries and bundles with the tools a plug-in maker
// or a host's user would use on them: nm for what a binary exports, lv2info
// for what LV2 hosts learn from the bundle.
namespace
{
std::string outputOf (const std::string& command)
{
    const auto result = ShellCommand::run (command);
    EXPECT_EQ (result.exitCode, 0) << command;
    return result.output;
}

std::set<std::string> exportedSymbols (const std::string& binary)
{
    std::set<std::string> names;
    std::istringstream lines (outputOf ("nm -D --defined-only --format=posix '" + binary + "'"));
    for (std::string line; std::getline (lines, line);)
        names.insert (line.substr (0, line.find (' ')));
    return names;
}

struct BinaryCase
{
    const char* format;
    juce::String (*path)();
    std::set<std::string> entryPoints;
};

std::ostream& operator<< (std::ostream& os, const BinaryCase& c) { return os << c.format; }

class PluginBinaryTest : public testing::TestWithParam<BinaryCase> {};

TEST_P (PluginBinaryTest, ExportsOnlyItsFormatsEntryPoints)
{
    EXPECT_EQ (exportedSymbols (GetParam().path().toStdString()), GetParam().entryPoints);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginBinaryTest, testing::Values (
    BinaryCase { "VST3", HostedPlugin::vst3Binary, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
    BinaryCase { "LV2", HostedPlugin::lv2Binary, { "lv2_descriptor", "lv2ui_descriptor" } }),
    [] (const auto& info) { return std::string (info.param.format); });

// LV2_PATH holds the build tree's bundle and the system's LV2 vocabulary
// bundles (for the class names), never the user's ~/.lv2.
std::string lv2info (const std::string& arguments)
{
    const auto binary = HostedPlugin::lv2Binary().toStdString();
    const auto buildTreeFolder = binary.substr (0, binary.rfind ("/Vorn.lv2/"));
    return outputOf ("LV2_PATH='" + buildTreeFolder + ":/usr/lib/lv2' lv2info " + arguments + " '" VORN_LV2_URI "'");
}

// The name hosts show for LV2's equaliser class, as the system's LV2
// vocabulary gives it: "Equaliser Plugin" in LV2 1.18.4, "EQ Plugin" later.
std::string equaliserClassLabel()
{
    std::istringstream triples (outputOf ("serdi -i turtle -o ntriples /usr/lib/lv2/core.lv2/lv2core.ttl"));
    const std::regex label (R"re(^<http://lv2plug.in/ns/lv2core#EQPlugin> <http://www.w3.org/2000/01/rdf-schema#label> "([^"]+)" \.$)re");
    for (std::string line; std::getline (triples, line);)
        if (std::smatch match; std::regex_match (line, match, label))
            return match[1].str();
    return "(no label for lv2:EQPlugin)";
}

TEST (Lv2Bundle, HostsFileVornAsAnEqualiserUnderGplThreeOrLaterWithItsMakersAddress)
{
    const auto info = lv2info ("");
    EXPECT_NE (info.find ("Class:             " + equaliserClassLabel() + "\n"), std::string::npos) << info;
    EXPECT_NE (info.find ("Author Email:      mailto:support@" VORN_WEBSITE_HOST "\n"), std::string::npos) << info;

    const auto description = testing::TempDir() + "vorn-lv2info.ttl";
    std::remove (description.c_str());
    lv2info ("-p '" + description + "'");

    std::ifstream file (description);
    const std::string turtle { std::istreambuf_iterator<char> (file), {} };
    EXPECT_NE (turtle.find ("doap:license <http://spdx.org/licenses/GPL-3.0-or-later>"), std::string::npos) << turtle;
    EXPECT_NE (turtle.find ("lv2:EQPlugin"), std::string::npos) << turtle;
    std::remove (description.c_str());
}

// The parameters' ranges as a Turtle parser reads them from dsp.ttl: every
// default, minimum and maximum a decimal (a float to LV2), never an integer.
TEST (Lv2Bundle, WritesEveryParameterRangeAsADecimal)
{
    const auto binary = HostedPlugin::lv2Binary().toStdString();
    const auto dsp = binary.substr (0, binary.rfind ('/')) + "/dsp.ttl";
    std::istringstream triples (outputOf ("serdi -i turtle -o ntriples '" + dsp + "'"));

    const std::regex range (R"(^<[^>]*:(\w+Param)> <http://lv2plug.in/ns/lv2core#(default|minimum|maximum)> (.*) \.$)");
    std::set<std::string> ranges;
    for (std::string line; std::getline (triples, line);)
        if (std::smatch match; std::regex_match (line, match, range))
            ranges.insert (match[1].str() + " " + match[2].str() + " " + match[3].str());

    const auto decimal = [] (const char* value) { return std::string ("\"") + value + "\"^^<http://www.w3.org/2001/XMLSchema#decimal>"; };
    EXPECT_EQ (ranges, (std::set<std::string> {
        "DryWetParam default " + decimal ("0.0"), "DryWetParam minimum " + decimal ("0.0"), "DryWetParam maximum " + decimal ("1.0"),
        "MasterGainParam default " + decimal ("0.0"), "MasterGainParam minimum " + decimal ("-24.0"), "MasterGainParam maximum " + decimal ("0.0") }));
}
} // namespace
