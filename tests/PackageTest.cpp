/*
 * Checks the built Linux downloads: the Debian package unpacked at VORN_PACKAGE_ROOT, and the
 * tarball. The helpers run shell commands through ShellCommand and record a failure on any nonzero
 * exit. They turn output into sets of non-empty lines, so file lists and tool output compare
 * regardless of order. The expected contents are built from vst3Bundle and lv2Bundle, prefixed for
 * each place they install to. The install tests unpack a fresh copy of the tarball per test and
 * run its install.sh with a cleared environment, in a home whose path contains a space.
 */
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

// The Linux downloads as a user gets them: the Debian package, unpacked into
// a scratch root by the test fixture (dpkg-deb -x), read with the tools a
// packager and a host's user would use on it; and the tarball, unpacked and
// installed into a scratch home and prefix by its own install.sh.
namespace
{
// The root path is fixed at build time by a preprocessor definition.
const std::string packageRoot = VORN_PACKAGE_ROOT;

// A nonzero exit is recorded with EXPECT, not ASSERT, so the test goes on and the output is still
// returned to the caller.
std::string outputOf (const std::string& command)
{
    const auto result = ShellCommand::run (command);
    EXPECT_EQ (result.exitCode, 0) << command << "\n" << result.output;
    return result.output;
}

// A set drops order, duplicates and blank lines, so a trailing newline adds no empty entry.
std::set<std::string> linesOf (const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        if (! line.empty())
            lines.insert (line);
    return lines;
}

/** The files and links below a folder, as paths relative to it. */
std::set<std::string> filesUnder (const std::string& folder)
{
    // find's %P prints each path without the leading "./". Only files and symbolic links are
    // listed, so empty directories never appear in the result.
    return linesOf (outputOf ("cd '" + folder + "' && find . \\( -type f -o -type l \\) -printf '%P\\n'"));
}

std::string scratchFolder (const std::string& name)
{
    // The folder is emptied and recreated on every call, so leftovers from an earlier run cannot
    // reach a comparison.
    const auto folder = testing::TempDir() + "vorn-package-test-" + name;
    outputOf ("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    return folder;
}

// JUCE 8 and later describe the module in a file beside the binary, for
// hosts that scan without loading it.
const std::set<std::string> vst3Bundle = [] {
    // The binary's path inside the bundle comes from VORN_VST3_IN_BUNDLE. The lambda runs once, at
    // static initialisation.
    std::set<std::string> files { "Vorn.vst3/" VORN_VST3_IN_BUNDLE };
    if (VORN_JUCE_MAJOR_VERSION >= 8)
        files.insert ("Vorn.vst3/Contents/Resources/moduleinfo.json");
    return files;
}();
const std::set<std::string> lv2Bundle { "Vorn.lv2/libVorn.so", "Vorn.lv2/manifest.ttl", "Vorn.lv2/dsp.ttl", "Vorn.lv2/ui.ttl", "Vorn.lv2/about.ttl" };

// The prefix is joined without a separator, so every caller passes it with a trailing slash.
std::set<std::string> under (const std::string& prefix, const std::set<std::string>& paths)
{
    std::set<std::string> result;
    for (const auto& path : paths)
        result.insert (prefix + path);
    return result;
}

std::set<std::string> debianPackageFiles()
{
    auto files = under ("usr/lib/vst3/", vst3Bundle);
    files.merge (under ("usr/lib/lv2/", lv2Bundle));
    files.merge (std::set<std::string> {
        "usr/lib/clap/Vorn.clap", "usr/share/lintian/overrides/vorn",
        "usr/bin/vorn", "usr/bin/vorn-render",
        "usr/share/applications/vorn.desktop",
        "usr/share/icons/hicolor/48x48/apps/vorn.png",
        "usr/share/icons/hicolor/128x128/apps/vorn.png",
        "usr/share/icons/hicolor/256x256/apps/vorn.png",
        "usr/share/man/man1/vorn.1.gz", "usr/share/man/man1/vorn-render.1.gz",
        "usr/share/doc/vorn/README.md", "usr/share/doc/vorn/copyright", "usr/share/doc/vorn/changelog.gz" });
    return files;
}

TEST (DebianPackage, InstallsTheBundlesProgramsMenuEntryAndDocumentsAndNothingElse)
{
    // Exact equality, so one extra file in the package fails the test just as a missing one does.
    EXPECT_EQ (filesUnder (packageRoot), debianPackageFiles());

    // stat prints one mode line per argument in order: the program must be executable, and the
    // plug-in binary must not be.
    EXPECT_EQ (outputOf ("stat -c %A '" + packageRoot + "/usr/bin/vorn' '" + packageRoot + "/usr/lib/vst3/Vorn.vst3/" VORN_VST3_IN_BUNDLE "'"),
               "-rwxr-xr-x\n-rw-r--r--\n");
    const auto copyright = outputOf ("cat '" + packageRoot + "/usr/share/doc/vorn/copyright'");
    for (const auto* licence : { "License: GPL-3+", "/usr/share/common-licenses/GPL-3", "License: OFL-1.1", "SIL OPEN FONT LICENSE Version 1.1" })
        EXPECT_NE (copyright.find (licence), std::string::npos) << licence;
}

/** The shared libraries an ELF file asks for (its NEEDED entries). */
std::set<std::string> neededLibraries (const std::string& binary)
{
    // objdump -p prints the dynamic section. Skipping the six characters of "NEEDED" and the
    // spaces after them leaves the library name, so "  NEEDED   libc.so.6" gives "libc.so.6".
    std::set<std::string> needed;
    for (const auto& line : linesOf (outputOf ("objdump -p '" + binary + "'")))
        if (const auto at = line.find ("NEEDED"); at != std::string::npos)
            needed.insert (line.substr (line.find_first_not_of (' ', at + 6)));
    return needed;
}

// Independently of dpkg-shlibdeps: every library a binary asks for comes
// from a package the Depends field names, and every package named there
// supplies one of them. JACK is opened at run time, so it is not among them.
TEST (DebianPackage, DependsExactlyOnThePackagesOfTheLibrariesItsBinariesLink)
{
    // The result is the union of what all four shipped binaries ask for.
    std::set<std::string> needed;
    for (const auto* binary : { "usr/bin/vorn", "usr/bin/vorn-render", "usr/lib/vst3/Vorn.vst3/" VORN_VST3_IN_BUNDLE, "usr/lib/lv2/Vorn.lv2/libVorn.so" })
        needed.merge (neededLibraries (packageRoot + "/" + binary));
    EXPECT_EQ (needed.count ("libjack.so.0"), 0u);

    std::set<std::string> supplied;
    // The Depends field is read from the .deb itself and then split at its commas.
    const auto depends = outputOf ("dpkg-deb -f '" VORN_DEB_FILE "' Depends");
    std::istringstream fields (depends);
    for (std::string field; std::getline (fields, field, ',');)
    {
        // This strips the leading spaces and any version constraint, so " libc6 (>= 2.34)" gives
        // "libc6". Without " (", find returns npos and the rest of the field is kept.
        const auto name = field.substr (field.find_first_not_of (' '), field.find (" (") - field.find_first_not_of (' '));
        std::set<std::string> suppliedHere;
        // dpkg -L lists the files of that package installed on this host for the package's
        // architecture. A file's base name that is among the needed libraries counts as supplied.
        for (const auto& path : linesOf (outputOf ("dpkg -L '" + name + ":" VORN_DEB_ARCHITECTURE "'")))
            if (const auto library = path.substr (path.rfind ('/') + 1); needed.count (library) > 0)
                suppliedHere.insert (library);
        EXPECT_FALSE (suppliedHere.empty()) << name << " supplies none of the libraries the binaries ask for";
        supplied.merge (suppliedHere);
    }
    // Every library a binary asks for must be covered by some named package.
    EXPECT_EQ (supplied, needed) << "Depends: " << depends;
}

TEST (DebianPackage, LintianReportsNoErrorsOrWarnings)
{
    // The command is run directly rather than through outputOf, so that the tag lines are checked
    // before the exit code. stderr is merged into the output, and a display limit of 0 shows every
    // tag.
    const auto report = ShellCommand::run ("lintian --tag-display-limit 0 '" VORN_DEB_FILE "' 2>&1");
    for (const auto& line : linesOf (report.output))
        EXPECT_TRUE (line.rfind ("E: ", 0) != 0 && line.rfind ("W: ", 0) != 0) << line;
    EXPECT_EQ (report.exitCode, 0) << report.output;
}

// Only the unpacked tree on LV2_PATH (and the system's vocabulary bundles,
// for the class's name): the bundle found is the package's.
TEST (DebianPackage, Lv2HostsFindVornInTheUnpackedTree)
{
    // The unpacked tree comes first on the path, and /usr/lib/lv2 supplies the shared vocabulary
    // bundles.
    const auto lv2Path = "LV2_PATH='" + packageRoot + "/usr/lib/lv2:/usr/lib/lv2' ";
    // The URI must be listed exactly once, so no second copy of the plug-in is found.
    EXPECT_EQ (linesOf (outputOf (lv2Path + "lv2ls")).count (VORN_LV2_URI), 1u);

    const auto info = outputOf (lv2Path + "lv2info '" VORN_LV2_URI "'");
    EXPECT_NE (info.find ("Name:              Vorn"), std::string::npos) << info;
    // The Bundle line proves the description came from the unpacked tree and not from an installed
    // copy.
    EXPECT_NE (info.find ("Bundle:            file://" + packageRoot + "/usr/lib/lv2/Vorn.lv2/"), std::string::npos) << info;
}

/** A PNG's width and height, from its header. */
std::pair<int, int> pngSize (const std::string& path)
{
    // In a PNG, the 8-byte signature and the IHDR chunk's length and type come first, then the
    // width and height as big-endian 32-bit values at offsets 16 and 20. A missing or short file
    // leaves the zeroed header, giving (0, 0).
    std::ifstream file (path, std::ios::binary);
    unsigned char header[24] {};
    file.read (reinterpret_cast<char*> (header), sizeof header);
    const auto bigEndian = [&] (int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return { bigEndian (16), bigEndian (20) };
}

TEST (DebianPackage, MenuEntryIsValidAndNamesTheProgramAndIconsThePackageInstalls)
{
    const auto entry = packageRoot + "/usr/share/applications/vorn.desktop";
    // Running the validator through outputOf makes any exit other than 0 a test failure.
    outputOf ("desktop-file-validate '" + entry + "'");
    const auto lines = linesOf (outputOf ("cat '" + entry + "'"));
    // The package's entry names the program and the icon bare, to be found through PATH and the
    // icon theme.
    EXPECT_EQ (lines.count ("Exec=vorn"), 1u);
    EXPECT_EQ (lines.count ("Icon=vorn"), 1u);

    for (const auto size : { 48, 128, 256 })
    {
        const auto side = std::to_string (size);
        // Each icon's real pixel size must match the size its folder claims.
        EXPECT_EQ (pngSize (packageRoot + "/usr/share/icons/hicolor/" + side + "x" + side + "/apps/vorn.png"), std::make_pair (size, size));
    }
}

TEST (Tarball, HoldsTheBundlesProgramsInstallerAndLicences)
{
    const auto folder = scratchFolder ("unpacked");
    // The tarball unpacks into one top-level folder, VORN_TARBALL_NAME.
    outputOf ("tar -xzf '" VORN_TARBALL_FILE "' -C '" + folder + "'");

    auto expected = under (VORN_TARBALL_NAME "/", vst3Bundle);
    expected.merge (under (VORN_TARBALL_NAME "/", lv2Bundle));
    expected.merge (under (VORN_TARBALL_NAME "/", { "Vorn.clap", "vorn", "vorn-render", "install.sh", "vorn.desktop", "vorn.png", "README.txt", "LICENSE",
                                                    "man/vorn.1", "man/vorn-render.1", "fonts/OFL-Barlow.txt", "fonts/OFL-BarlowCondensed.txt" }));
    EXPECT_EQ (filesUnder (folder), expected);
}

class TarballInstall : public testing::Test
{
protected:
    void SetUp() override
    {
        // One folder per test: CTest runs them side by side.
        const auto folder = scratchFolder (std::string ("install-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        outputOf ("tar -xzf '" VORN_TARBALL_FILE "' -C '" + folder + "'");
        installer = folder + "/" VORN_TARBALL_NAME "/install.sh";
        // The space in the home path checks that install.sh quotes its paths.
        home = folder + "/home with space";
        outputOf ("mkdir -p '" + home + "'");
    }

    ShellCommand install (const std::string& arguments, const std::string& environment = {}) const
    {
        // env -i clears the environment, so install.sh sees only HOME, a minimal PATH and whatever
        // the caller passes in environment. Nothing is asserted here, so tests can inspect refused
        // runs.
        return ShellCommand::run ("env -i HOME='" + home + "' PATH=/usr/bin:/bin " + environment + " sh '" + installer + "' " + arguments + " 2>&1");
    }

    std::string installer, home;
};

// Someone else's plug-in in ~/.vst3 stays where it is throughout.
TEST_F (TarballInstall, InstallsIntoTheHomeAndUninstallsLeavingNothingOfItsOwn)
{
    // This plug-in belongs to someone else and must survive both the install and the uninstall.
    outputOf ("mkdir -p '" + home + "/.vst3/Other.vst3' && touch '" + home + "/.vst3/Other.vst3/other.so'");

    const auto installed = install ("");
    ASSERT_EQ (installed.exitCode, 0) << installed.output;

    // A user install puts the plug-ins in ~/.vst3, ~/.lv2 and ~/.clap and the rest under ~/.local.
    // Only the 256 px icon is installed, and the man pages are not compressed.
    auto expected = under (".vst3/", vst3Bundle);
    expected.merge (under (".lv2/", lv2Bundle));
    expected.merge (std::set<std::string> { ".vst3/Other.vst3/other.so", ".clap/Vorn.clap", ".local/bin/vorn", ".local/bin/vorn-render",
                                            ".local/share/applications/vorn.desktop", ".local/share/icons/hicolor/256x256/apps/vorn.png",
                                            ".local/share/man/man1/vorn.1", ".local/share/man/man1/vorn-render.1" });
    EXPECT_EQ (filesUnder (home), expected);

    EXPECT_EQ (outputOf ("'" + home + "/.local/bin/vorn-render' --version"), "vorn-render " VORN_VERSION_STRING "\n");
    // The installed menu entry's Exec is rewritten to the program's absolute path in the home.
    EXPECT_EQ (linesOf (outputOf ("cat '" + home + "/.local/share/applications/vorn.desktop'")).count ("Exec=" + home + "/.local/bin/vorn"), 1u);
    EXPECT_EQ (linesOf (outputOf ("LV2_PATH='" + home + "/.lv2' lv2ls")).count (VORN_LV2_URI), 1u);

    const auto uninstalled = install ("--uninstall");
    ASSERT_EQ (uninstalled.exitCode, 0) << uninstalled.output;
    // Unlike filesUnder, this find lists directories too, so a directory left empty by the
    // uninstall would fail the test.
    EXPECT_EQ (linesOf (outputOf ("cd '" + home + "' && find . -mindepth 1")), (std::set<std::string> { "./.vst3", "./.vst3/Other.vst3", "./.vst3/Other.vst3/other.so" }));
}

TEST_F (TarballInstall, SystemInstallGoesUnderItsPrefixAndUninstallsCompletely)
{
    const auto prefix = home + "/prefix";
    // PREFIX reaches install.sh only through the environment argument, because env -i clears
    // everything else.
    const auto installed = install ("--system", "PREFIX='" + prefix + "'");
    ASSERT_EQ (installed.exitCode, 0) << installed.output;

    const auto files = filesUnder (prefix);
    for (const auto* path : { "lib/vst3/Vorn.vst3/" VORN_VST3_IN_BUNDLE, "lib/lv2/Vorn.lv2/manifest.ttl", "lib/clap/Vorn.clap", "bin/vorn", "bin/vorn-render",
                              "share/applications/vorn.desktop", "share/icons/hicolor/256x256/apps/vorn.png", "share/man/man1/vorn.1" })
        EXPECT_EQ (files.count (path), 1u) << path;
    // The prefix lies inside the home, so equal file counts mean nothing was written outside it.
    EXPECT_TRUE (filesUnder (home + "/").size() == files.size()) << "the system install wrote outside its prefix";

    const auto uninstalled = install ("--system --uninstall", "PREFIX='" + prefix + "'");
    ASSERT_EQ (uninstalled.exitCode, 0) << uninstalled.output;
    // Only files and links are counted, so directories left in the prefix do not fail this check.
    EXPECT_TRUE (filesUnder (prefix).empty());
}

TEST_F (TarballInstall, RefusesUnknownOptionsAndChangesNothing)
{
    // An option with a typo must be refused with exit status 2 before anything is written into the
    // home.
    const auto refused = install ("--sytem");
    EXPECT_EQ (refused.exitCode, 2) << refused.output;
    EXPECT_TRUE (filesUnder (home).empty());
}
} // namespace
