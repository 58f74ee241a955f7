// The local alarm prompt page: a round trip through the operator's
// "data/users/<name>/Config.ini", the defaults of a missing file, a stored
// stream type outside the list, operator names that would leave the folder,
// Browse and Listen; and the program's alarm sound taken from the page's file.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "CAlarmPromptConfig.h"
#include "CClient.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "SoundPlayer.h"

namespace {

// Operates the alarm prompt page inside a temporary HALVEX_HOME and checks the operator's ini
// file, the sounds played and the dialog asked for. Recorder takes the place of the sound output
// and Chooser that of the file dialog, so nothing is heard and no window blocks the test. Chooser
// is a free function and passes its question and answer through two globals. The name in
// g_currentUserName decides which file the page reads when it is built and writes on Apply.
class Recorder : public ISoundPlayer {
public:
    void play(const QString& file) override { played.append(file); }
    QStringList played;
};

QString g_offered;  // what the stand-in file dialog was asked for
QString g_answer;   // what it answers (empty: cancelled)
QString Chooser(QWidget*, const QString& caption, const QString& filter)
{
    g_offered = caption + QLatin1Char('|') + filter;
    return g_answer;
}

class AlarmPromptPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The home and the operator's name must be set before a page is built or a path is asked
        // for, because both go into the path of the ini file.
        qputenv("HALVEX_HOME", home.path().toLocal8Bit());
        before = g_currentUserName;
        g_currentUserName = QStringLiteral("keeper");
        setSoundPlayer(&sounds);
        CAlarmPromptConfig::setFileChooser(&Chooser);
    }
    void TearDown() override
    {
        CAlarmPromptConfig::setFileChooser(nullptr);
        // `sounds` is a member of the fixture and is destroyed with it, so the program must let go
        // of the pointer before that.
        setSoundPlayer(nullptr);
        g_currentUserName = before;
        qunsetenv("HALVEX_HOME");
    }
    QString File() const { return home.path() + QStringLiteral("/data/users/keeper/Config.ini"); }
    // findChildren returns the fields in a fixed order, and the tests count on it: 0 is camera
    // masking, 1 motion detection and 5 the external alarm.
    static QList<QLineEdit*> Paths(CAlarmPromptConfig& page) { return page.findChildren<QLineEdit*>(); }
    template <class B>
    static QList<B*> Buttons(CAlarmPromptConfig& page, const QString& text)
    {
        QList<B*> found;
        for (B* b : page.findChildren<B*>())
            if (b->text() == text)
                found.append(b);
        return found;
    }

    QTemporaryDir home;
    Recorder sounds;
    QString before;
};

TEST_F(AlarmPromptPage, AMissingFileGivesTheDefaultsAndApplyWritesTheOperatorsFile)
{
    EXPECT_EQ(File(), alarmPromptConfigPath());
    {
        // The inner block destroys this page before the file is examined, so the page built later
        // can only get its values from the ini file.
        CAlarmPromptConfig page;
        auto* type = page.findChild<QComboBox*>();
        EXPECT_EQ(0, type->currentIndex());
        EXPECT_EQ(QStringLiteral("Main Stream"), type->currentText());
        QList<QCheckBox*> boxes = page.findChildren<QCheckBox*>();
        ASSERT_EQ(2, boxes.size());
        for (QCheckBox* b : boxes)
            EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
        ASSERT_EQ(6, Paths(page).size());
        for (QLineEdit* e : Paths(page))
            EXPECT_TRUE(e->text().isEmpty());
        EXPECT_FALSE(QFile::exists(File())) << "reading creates nothing";

        type->setCurrentIndex(1);
        boxes[1]->setChecked(true);  // "Loop Play"
        // Every row gets a path with its own number, so paths stored under each other's keys would
        // be noticed.
        for (int k = 0; k < 6; ++k)
            Paths(page)[k]->setText(QStringLiteral("/sounds/%1.wav").arg(k));
        Buttons<QToolButton>(page, QStringLiteral("Apply")).first()->click();
    }
    QSettings ini(File(), QSettings::IniFormat);
    EXPECT_EQ(1, ini.value(QStringLiteral("AlarmSoundPath/AlarmLinkVideoType")).toInt());
    EXPECT_EQ(1, ini.value(QStringLiteral("AlarmSoundPath/isLoop")).toInt());
    EXPECT_EQ(QStringLiteral("/sounds/0.wav"), ini.value(QStringLiteral("AlarmSoundPath/CameraMaskingPath")).toString());
    EXPECT_EQ(QStringLiteral("/sounds/5.wav"), ini.value(QStringLiteral("AlarmSoundPath/ExternalPath")).toString());
    // A new page reads it back.
    CAlarmPromptConfig again;
    EXPECT_EQ(1, again.findChild<QComboBox*>()->currentIndex());
    EXPECT_TRUE(again.findChildren<QCheckBox*>()[1]->isChecked());
    EXPECT_FALSE(again.findChildren<QCheckBox*>()[0]->isChecked()) << "\"Open Video\" is not stored";
    EXPECT_EQ(QStringLiteral("/sounds/3.wav"), Paths(again)[3]->text());
}

TEST_F(AlarmPromptPage, AStoredTypeOutsideTheListIsWrittenBackAsMinusOne)
{
    QDir().mkpath(QFileInfo(File()).path());
    // The temporary QSettings writes its change to disk when it is destroyed at the end of this
    // statement, so the page built next already finds the 7.
    QSettings(File(), QSettings::IniFormat).setValue(QStringLiteral("AlarmSoundPath/AlarmLinkVideoType"), 7);
    CAlarmPromptConfig page;
    EXPECT_EQ(-1, page.findChild<QComboBox*>()->currentIndex());
    // Apply stores the box's current index as it is, so with nothing selected the 7 is replaced by
    // -1.
    page.onApply();
    EXPECT_EQ(-1, QSettings(File(), QSettings::IniFormat).value(QStringLiteral("AlarmSoundPath/AlarmLinkVideoType")).toInt());
}

TEST_F(AlarmPromptPage, NamesThatWouldLeaveTheUsersFolderGiveNoFile)
{
    for (const char* name : {"../keeper", "a/b", "..", "", ".hidden"}) {
        g_currentUserName = QString::fromLatin1(name);
        EXPECT_TRUE(alarmPromptConfigPath().isEmpty()) << name;
        CAlarmPromptConfig page;
        // Gives Apply a changed value to store, so an empty home afterwards means that the write
        // itself was held back.
        Paths(page)[0]->setText(QStringLiteral("/x.wav"));
        page.onApply();
    }
    // Looking at the top level is enough: a name like "../keeper" would end up in "data/keeper",
    // and "data" would then be listed. Hidden entries are included for the sake of names that
    // begin with a dot.
    QDir top(home.path());
    EXPECT_TRUE(top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing was written anywhere";
}

TEST_F(AlarmPromptPage, BrowseAndListen)
{
    CAlarmPromptConfig page;
    QList<QPushButton*> browse = Buttons<QPushButton>(page, QStringLiteral("Browse"));
    QList<QToolButton*> listen = Buttons<QToolButton>(page, QStringLiteral("Listen"));
    ASSERT_EQ(6, browse.size());
    ASSERT_EQ(6, listen.size());
    listen[1]->click();
    EXPECT_TRUE(sounds.played.isEmpty()) << "an empty line plays nothing";
    g_answer = QStringLiteral("/sounds/motion.wav");
    browse[1]->click();
    // The caption is common to the page, while the filter names the alarm kind of the row whose
    // button was clicked.
    EXPECT_EQ(QStringLiteral("Open File|Motion Detect File(*.wav)"), g_offered);
    EXPECT_EQ(g_answer, Paths(page)[1]->text());
    g_answer.clear();
    browse[1]->click();
    EXPECT_EQ(QStringLiteral("/sounds/motion.wav"), Paths(page)[1]->text()) << "a cancelled dialog keeps the path";
    listen[1]->click();
    EXPECT_EQ(QStringList({"/sounds/motion.wav"}), sounds.played);
    for (QToolButton* b : Buttons<QToolButton>(page, QStringLiteral("Default")))
        EXPECT_EQ(QStringLiteral("CommonToolButton"), b->objectName());
}

TEST_F(AlarmPromptPage, TheProgramsAlarmSoundComesFromThePromptFileUnlessTheDeviceHasItsOwn)
{
    // Taken while the operator has no prompt file yet, so this is the program's own sound for the
    // alarm.
    const QString fallback = CClient::alarmSoundFile(ALARM_IO, QString());
    EXPECT_FALSE(fallback.isEmpty());
    AlarmPromptConfig::ExternalPath.write(QStringLiteral("/sounds/door.wav"));
    EXPECT_EQ(QStringLiteral("/sounds/door.wav"), CClient::alarmSoundFile(ALARM_IO, QString()));
    // The device's own file goes first, even though the prompt file now has an entry for this
    // kind.
    EXPECT_EQ(QStringLiteral("/own.wav"), CClient::alarmSoundFile(ALARM_IO, QStringLiteral("/own.wav")));
    // section(…, 0, -2) cuts off the file name, so "/a/b/c.wav" becomes "/a/b". The two kinds may
    // have different sound files, but both must lie in the program's sound folder.
    EXPECT_EQ(fallback.section(QLatin1Char('/'), 0, -2),
              CClient::alarmSoundFile(ALARM_MOTION, QString()).section(QLatin1Char('/'), 0, -2))
        << "a kind without its own file keeps the program's";
}

} // namespace
