/*
 * Drives WellFormedXml::check with whole documents that must pass, such as a saved state, a
 * settings file and a prolog with a comment and an instruction. It also gives damaged ones that
 * must fail: cut or repeated attributes, nested or misplaced markup, DOCTYPE, unknown entities and
 * bad character references. A separate test pins the nesting limit and a raw zero byte.
 */
#include "state/WellFormedXml.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vorn;

// What the framework's XML reader may be given: everything a saved state or
// a settings file holds, and none of the damage that hangs that reader.
namespace
{
struct XmlCase
{
    const char* name;
    // Its length comes from strlen, so no case here can hold a zero byte; that input is tested
    // separately.
    const char* text;
    bool wellFormed;
};

std::ostream& operator<< (std::ostream& os, const XmlCase& c) { return os << c.name; }

class WellFormedXmlTest : public testing::TestWithParam<XmlCase> {};

TEST_P (WellFormedXmlTest, AcceptsDocumentsAndRefusesDamage)
{
    const auto& c = GetParam();
    EXPECT_EQ (WellFormedXml::check (c.text, std::strlen (c.text)), c.wellFormed);
}

// Comments and instructions pass only before the root, and trailing whitespace after it is
// allowed. Inside or after the root they fail, as CDATA and text after the root do.
INSTANTIATE_TEST_SUITE_P (Documents, WellFormedXmlTest, testing::Values (
    XmlCase { "saved_state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<OKUVORNSETTINGS abSlot=\"1\" abA0=\"0.4000000059604645\" zoom=\"150\">"
                             "<PARAM id=\"DryWetParam\" value=\"0.37\"/><PARAM id=\"MasterGainParam\" value=\"-6.5\"/></OKUVORNSETTINGS>\n", true },
    XmlCase { "settings_file", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE name=\"audioSetup\">\r\n"
                               "    <DEVICESETUP deviceType=\"ALSA\" audioDeviceRate=\"48000.0\"/>\r\n  </VALUE>\r\n"
                               "  <VALUE name=\"filterState\" val=\"161.VMjLgfI....&quot;&amp;&#10;&#x1F3B5;\"/>\r\n</PROPERTIES>\r\n", true },
    XmlCase { "prolog_comment_and_text", "<!-- a --><?pi x?><a x='1'>text &lt; &#x1F3B5;<b/>&gt;</a>  ", true },
    XmlCase { "instruction_inside", "<a>N10<?xml version=\"1.0\"?>1\"/><b/></a>", false },
    XmlCase { "comment_inside", "<a><!-- c --></a>", false },
    XmlCase { "cdata_inside", "<a><![CDATA[<raw>]]></a>", false },
    XmlCase { "comment_after_the_root", "<a/><!-- c -->", false },
    XmlCase { "attribute_twice", "<a b=\"1\" b=\"}\"/>", false },
    XmlCase { "attributes_cut_short", "<OKUVORN><PARAM=8\"id=\"aste<?xml-?>inPar>", false },
    XmlCase { "unclosed_root", "<a><b></b>", false },
    XmlCase { "mismatched_close", "<a><b></a></b>", false },
    XmlCase { "two_roots", "<a/><b/>", false },
    XmlCase { "text_outside_the_root", "<a/>tail", false },
    XmlCase { "doctype", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", false },
    XmlCase { "unknown_entity", "<a>&nbsp;</a>", false },
    XmlCase { "character_zero", "<a>&#0;</a>", false },
    XmlCase { "surrogate", "<a b=\"&#xD800;\"/>", false },
    XmlCase { "less_than_in_a_value", "<a b=\"<\"/>", false },
    XmlCase { "attributes_without_space", "<a b=\"1\"c=\"2\"/>", false },
    XmlCase { "unterminated_comment", "<a><!-- </a>", false },
    XmlCase { "empty", "", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (WellFormedXml, RefusesNestingBeyondItsDepthAndZeroBytes)
{
    std::string deep;
    for (auto i = 0; i < 33; ++i)
        deep += "<a>";
    for (auto i = 0; i < 33; ++i)
        deep += "</a>";
    // 33 nested elements are refused.
    EXPECT_FALSE (WellFormedXml::check (deep.data(), deep.size()));
    // Skipping the first "<a>" (3 bytes) and the last "</a>" (4 bytes) leaves 32 levels, which
    // pass, so the limit lies between 32 and 33.
    EXPECT_TRUE (WellFormedXml::check (deep.data() + 3, deep.size() - 7));

    const char withZero[] = "<a>\0</a>";
    // sizeof counts the terminator, so subtracting one gives the 8 bytes "<a>", the zero and
    // "</a>".
    EXPECT_FALSE (WellFormedXml::check (withZero, sizeof withZero - 1));
}
} // namespace
