// Where the settings file goes: beside a build-tree or portable program, in the user's configuration
// folder for an installed one, even when the installed program's folder could be written (as root).

#include "common/Version.h"
#include "settings/IniSetting.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>

namespace {

// A configuration folder given only as text; these tests never create it, and every case that
// picks it expects exactly kInConfig, the program's own subfolder and file name under it.
const QString kConfig = QStringLiteral("/home/user/.config");
const QString kInConfig = QStringLiteral("/home/user/.config/Voltaris/Voltaris.ini");

// Creates the folder and any missing parents under root. A failed mkpath marks the test failed but
// goes on, and the absolute path is returned either way.
QString MakeDir(const CTestDir& root, const QString& relative) {
    const QString path = root.File(relative);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

// The arguments are the program's folder, the install prefix's bin folder and the configuration
// folder. A writable folder that is neither the prefix nor a system folder keeps the file beside
// the program.
TEST(IniLocation, ProgramOfItsOwnWritableFolderKeepsTheFileBesideIt) {
    CTestDir root;
    const QString buildTree = MakeDir(root, QStringLiteral("build/dev/app"));
    EXPECT_EQ(ChooseIniFilePath(buildTree, QStringLiteral("/usr/local/bin"), kConfig),
              QDir(buildTree).filePath(QStringLiteral("Voltaris.ini")));
}

TEST(IniLocation, InstalledOrUnwritableProgramUsesTheConfigurationFolder) {
    CTestDir root;
    const QString prefixBin = MakeDir(root, QStringLiteral("prefix/bin"));
    // The program folder equals the given prefix, so it counts as installed even though its folder
    // can be written.
    EXPECT_EQ(ChooseIniFilePath(prefixBin, prefixBin, kConfig), kInConfig) << "the configured install prefix";

    // Another prefix, recognised by the desktop entry it installed; the same layout without the
    // entry is a portable copy.
    const QString otherBin = MakeDir(root, QStringLiteral("local/bin"));
    // Without a desktop entry, a bin folder that is not the prefix is treated as a portable copy.
    EXPECT_EQ(ChooseIniFilePath(otherBin, prefixBin, kConfig), otherBin + QStringLiteral("/Voltaris.ini"));
    // The entry is looked for in share/applications beside the bin folder's parent; the file is
    // left empty, so here only its presence decides.
    MakeDir(root, QStringLiteral("local/share/applications"));
    QFile entry(root.File(QStringLiteral("local/share/applications/" VOLTARIS_APP_ID ".desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_EQ(ChooseIniFilePath(otherBin, prefixBin, kConfig), kInConfig) << "a prefix install elsewhere";

    // /usr/bin is writable for root; an installed program still never writes beside itself.
    EXPECT_EQ(ChooseIniFilePath(QStringLiteral("/usr/bin"), prefixBin, kConfig), kInConfig);

    // The folder exists but its owner may not write to it, so the file cannot live beside the
    // program.
    const QString readOnly = MakeDir(root, QStringLiteral("readonly"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ChooseIniFilePath(readOnly, prefixBin, kConfig), kInConfig) << "no owner write bit";
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // An empty program folder cannot hold the file, so the configuration folder is used.
    EXPECT_EQ(ChooseIniFilePath(QString(), prefixBin, kConfig), kInConfig) << "program folder unknown";
}

// A settings file already beside the program wins even when the folder is read-only, as long as
// the program is not installed.
TEST(IniLocation, AFileBesideAProgramInAReadOnlyFolderIsItsSettings) {
    CTestDir root;
    const QString portable = MakeDir(root, QStringLiteral("portable"));
    const QString beside = QDir(portable).filePath(QStringLiteral("Voltaris.ini"));
    // Written before the folder loses its write bit, since no file could be created in it
    // afterwards.
    WriteFile(beside, "[Comm]\r\nReceiveInterval=7\r\n");
    QFile::setPermissions(portable, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ChooseIniFilePath(portable, QStringLiteral("/usr/local/bin"), kConfig), beside);

    // An installed program keeps its settings in the configuration folder, whatever lies beside it.
    EXPECT_EQ(ChooseIniFilePath(portable, portable, kConfig), kInConfig);
    QFile::setPermissions(portable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Only the built-in rules decide here: /nowhere/bin matches none of the cases. System bin folders
// and a bin folder one level under /opt count as installed, with or without a trailing slash;
// /opt/bin, other /opt subfolders, source trees and home folders do not.
TEST(IniLocation, InstalledFolders) {
    struct Case {
        const char* dir;
        bool installed;
    };
    const Case cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/bin", true},
        {"/usr/sbin", true},
        {"/opt/voltaris/bin", true},
        {"/opt/voltaris/bin/", true},
        {"/opt/bin", false},
        {"/opt/voltaris/lib", false},
        {"/usr/src/voltaris/build", false},
        {"/home/user/voltaris", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInstalledProgramDir(QString::fromLatin1(c.dir), QStringLiteral("/nowhere/bin")),
                  c.installed)
            << c.dir;
    }
}

// Both folders are resolved before comparing: the real folder matches its link, a link with a
// trailing slash matches the real folder, and their common parent matches neither.
TEST(IniLocation, InstallFolderIsComparedThroughLinks) {
    CTestDir root;
    const QString real = MakeDir(root, QStringLiteral("usr/bin"));
    const QString link = root.File(QStringLiteral("bin"));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_TRUE(IsInstalledProgramDir(real, link));
    EXPECT_TRUE(IsInstalledProgramDir(link + QStringLiteral("/"), real));
    EXPECT_FALSE(IsInstalledProgramDir(root.Path(), link));
}

} // namespace
