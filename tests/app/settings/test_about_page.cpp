// The about page (offscreen): its form, the block of the program's language
// in "AboutSysterm.txt", the lines it skips, the file shipped beside the
// program for both languages, and a file that cannot be read.

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include "AboutSystem.h"
#include "AppDirs.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "TestSupport.h"

namespace {

// Builds the about page under different languages and text files and compares the label texts it
// ends up with. The page takes in g_language and "AboutSysterm.txt" while it is constructed, so a
// test has to set both before it creates an AboutSystem. LabelsOf then copies the texts out of the
// form, which lets most checks work on a temporary page. The language and the message box are
// shared by the whole program, so the fixture resets the one before a test and restores the other
// after it.
class AboutPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure text left here by an earlier test would break the checks that the box is still
        // empty.
        FancyMessageBox::instance()->setText(QString());
        saved = g_language;
    }
    void TearDown() override { g_language = saved; }

    // The page built with an installation's own file in the application directory.
    void WriteFile(const QByteArray& text) { ASSERT_TRUE(ReplaceFileContent(home.file("AboutSysterm.txt"), text)); }

    // gtest builds a new fixture object for each test, so a file written by one test is not there
    // for the next.
    TempHome home;
    QString saved;
};

// Holds copies of the texts, which stay valid once the page is destroyed. The tables of expected
// values fill it by position, so the order of the fields matters.
struct Labels {
    QString copyrightCaption, copyright, name, version, devices;
};

// The const reference can bind to a temporary AboutSystem(), which lives until the end of the
// caller's full expression, long enough for the texts to be copied.
Labels LabelsOf(const AboutSystem& page)
{
    const Ui_AboutSystem& ui = page.form();
    return {ui.labelCopyright->text(), ui.labelCopyrightInfo->text(), ui.labelSystemNameInfo->text(),
            ui.labelSystemVersionInfo->text(), ui.labelDevNumInfo->text()};
}

TEST_F(AboutPage, FormAsTheDialogHostsIt)
{
    // An empty file in the home takes the place of the shipped one, so the texts checked below are
    // those of the form itself.
    WriteFile("");
    AboutSystem page;
    EXPECT_EQ(QStringLiteral("AboutSystem"), page.objectName());
    EXPECT_EQ(QStringLiteral("AboutSystem"), page.windowTitle());
    EXPECT_EQ(QSize(865, 475), page.size());
    const Ui_AboutSystem& ui = page.form();
    EXPECT_EQ(QStringLiteral("layoutWidget"), ui.layoutWidget->objectName());
    EXPECT_EQ(QRect(310, 120, 384, 176), ui.layoutWidget->geometry());
    EXPECT_EQ(6, ui.gridLayout_2->spacing());
    EXPECT_EQ(QMargins(), ui.gridLayout_2->contentsMargins());
    const struct {
        QLabel* label;
        const char* name;
        const char* text;
        int row, column;
    } labels[] = {
        {ui.labelCopyright, "labelCopyright", "Property in copyright", 0, 0},
        {ui.labelCopyrightInfo, "labelCopyrightInfo", "2026", 0, 1},
        {ui.labelSystemName, "labelSystemName", "System Name", 1, 0},
        {ui.labelSystemNameInfo, "labelSystemNameInfo", "Network video monitor", 1, 1},
        {ui.labelSystemVersion, "labelSystemVersion", "System Version", 2, 0},
        {ui.labelSystemVersionInfo, "labelSystemVersionInfo", "V1.0.0", 2, 1},
        {ui.labelManDevNum, "labelManDevNum", "Managed Dev Num", 3, 0},
        {ui.labelDevNumInfo, "labelDevNumInfo", "36", 3, 1},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(QString::fromLatin1(l.name), l.label->objectName());
        EXPECT_EQ(QString::fromLatin1(l.text), l.label->text());
        // Ties each label to its grid cell: captions are in column 0 and the values that belong to
        // them in column 1.
        EXPECT_EQ(ui.gridLayout_2->itemAtPosition(l.row, l.column)->widget(), l.label);
    }
    for (QLabel* l : {ui.labelCopyright, ui.labelSystemName, ui.labelSystemVersion, ui.labelManDevNum,
                      ui.labelSystemVersionInfo})
        EXPECT_GE(l->minimumHeight(), 30) << qPrintable(l->objectName());
    EXPECT_GE(ui.labelSystemVersion->width(), 100);
    EXPECT_GE(ui.labelSystemVersionInfo->minimumWidth(), 250);
    EXPECT_TRUE(FancyMessageBox::instance()->text().isEmpty()) << "an empty file is no failure";
}

TEST_F(AboutPage, TheBlockOfTheProgramsLanguageSetsTheLabels)
{
    const QByteArray file =
        "SysName=before any block\n"
        "language=en_us\n"
        "Copyright=Owned by\n"
        "CopyrightNum=2031 Example Ltd\n"
        "SysName=English name\n"
        "Version=V9.1\n"
        "\n"
        "language=zh_CN\n"
        "SysName=\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\r\n"   // a line ending in CR LF
        "Version=V9.2\n"
        "language=de_DE\n"
        "SysName=Deutsch\n";
    WriteFile(file);
    const struct {
        const char* language;
        Labels want;
    } cases[] = {
        {"en_us", {"Owned by", "2031 Example Ltd", "English name", "V9.1", "36"}},
        {"zh_CN", {"Property in copyright", "2026", QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d"), "V9.2", "36"}},
        {"de_DE", {"Property in copyright", "2026", "Deutsch", "V1.0.0", "36"}},
        {"fr_FR", {"Property in copyright", "2026", "Network video monitor", "V1.0.0", "36"}},
    };
    // The file stays the same for all cases; only g_language changes, and a new page is built each
    // time to pick it up. "fr_FR" has no block, so it gets the form's texts throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        g_language = QString::fromLatin1(c.language);
        const Labels got = LabelsOf(AboutSystem());
        EXPECT_EQ(c.want.copyrightCaption, got.copyrightCaption);
        EXPECT_EQ(c.want.copyright, got.copyright);
        EXPECT_EQ(c.want.name, got.name);
        EXPECT_EQ(c.want.version, got.version);
        EXPECT_EQ(c.want.devices, got.devices);
    }
}

TEST_F(AboutPage, LinesThatAreNotOneExactKeyAndValueAreSkipped)
{
    g_language = QStringLiteral("en_us");
    // Keys must match exactly, so a space before the equals sign or a different letter case makes
    // the line unknown. A line that is skipped does not end the reading: after "SysName", "=" and
    // "==" the line "Version=V2" still counts.
    const struct {
        const char* lines;
        const char* name;
        const char* version;
    } cases[] = {
        {"SysName = spaced\n", "Network video monitor", "V1.0.0"},
        {"sysname=lower case\n", "Network video monitor", "V1.0.0"},
        {"Version=a=b\n", "Network video monitor", "V1.0.0"},      // three parts
        {"Version=\n", "Network video monitor", ""},                // an empty value counts
        {"SysName=first\nSysName=second\n", "second", "V1.0.0"},    // the later line wins
        {"Managed Dev Num=99\nDevNum=99\nlabelDevNumInfo=99\n", "Network video monitor", "V1.0.0"},
        {"SysName\n=\n==\nVersion=V2\n", "Network video monitor", "V2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The block's language equals g_language, so a label that keeps the form's text does so
        // because of the case's own lines.
        WriteFile(QByteArray("language=en_us\n") + c.lines);
        const Labels got = LabelsOf(AboutSystem());
        EXPECT_EQ(QString::fromLatin1(c.name), got.name);
        EXPECT_EQ(QString::fromLatin1(c.version), got.version);
        EXPECT_EQ(QStringLiteral("36"), got.devices) << "the device count is the form's";
    }
}

TEST_F(AboutPage, WithTheLocaleAsLanguageOnlyTheLocalesBlockApplies)
{
    g_language = QLocale::system().name();   // no "GUI/language"
    // On an English system name() may give "en_US", which differs from the first block's "en_us"
    // only in letter case. The text expected is that of the second block.
    WriteFile("language=en_us\nSysName=English\nlanguage=" + QLocale::system().name().toLatin1() +
              "\nSysName=Of the locale\n");
    EXPECT_EQ(QStringLiteral("Of the locale"), LabelsOf(AboutSystem()).name);
}

TEST_F(AboutPage, TheShippedFileHasABlockForBothLanguages)
{
    // A file in the home would be read instead of the one beside the program, so the test first
    // makes sure there is none.
    ASSERT_FALSE(QFile::exists(home.file("AboutSysterm.txt")));
    EXPECT_EQ(ProgramDir() + "/AboutSysterm.txt", AboutSystem::textFilePath());
    g_language = QStringLiteral("en_us");
    const Labels english = LabelsOf(AboutSystem());
    EXPECT_EQ(QStringLiteral("Halvex network video monitor"), english.name);
    // The two literals are joined at compile time, so the version in the shipped file has to move
    // together with HALVEX_VERSION.
    EXPECT_EQ(QStringLiteral("V" HALVEX_VERSION), english.version);
    g_language = QStringLiteral("zh_CN");
    const Labels chinese = LabelsOf(AboutSystem());
    // The Chinese texts are only compared with the English ones, so their wording may change as
    // long as it differs and the name still begins with "Halvex ".
    EXPECT_NE(english.name, chinese.name);
    EXPECT_TRUE(chinese.name.startsWith(QStringLiteral("Halvex ")));
    EXPECT_EQ(QStringLiteral("V" HALVEX_VERSION), chinese.version);
    EXPECT_NE(english.copyrightCaption, chinese.copyrightCaption);
    EXPECT_TRUE(FancyMessageBox::instance()->text().isEmpty());
}

TEST_F(AboutPage, AFileThatCannotBeReadShowsObtainFailed)
{
    g_language = QStringLiteral("en_us");
    // The installation's entry is there but is no readable file.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("AboutSysterm.txt")));
    const Labels got = LabelsOf(AboutSystem());
    EXPECT_EQ(QStringLiteral("Open File Is Wrong!"), FancyMessageBox::instance()->text());
    // The failure is shown in the version label alone; the other labels checked keep the form's
    // texts.
    EXPECT_EQ(QStringLiteral("Obtain Failed!"), got.version);
    // This is the form's name and not the shipped "Halvex network video monitor", so an unreadable
    // entry in the home does not lead to the file beside the program being used.
    EXPECT_EQ(QStringLiteral("Network video monitor"), got.name);
    EXPECT_EQ(QStringLiteral("Property in copyright"), got.copyrightCaption);
    EXPECT_EQ(QStringLiteral("2026"), got.copyright);
}

}  // namespace
