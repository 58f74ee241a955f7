// The four read-only XML stores, from small fixture files: element and
// attribute names, defaults, replacement rules and error codes.

#include <functional>

#include <gtest/gtest.h>

#include <QFile>

#include "AlarmLinkStore.h"
#include "DataTestSupport.h"
#include "TestSupport.h"
#include "XMLMonitorScheme.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"
#include "XmlFiles.h"

namespace {

// The loaders take a const char*, so the path is returned in the file system's encoding. The bytes
// belong to the returned array; a pointer taken from a temporary is valid only until the end of
// the full expression.
QByteArray Fixture(const char* name)
{
    return QFile::encodeName(FixturePath(QString::fromLatin1(name)));
}

}  // namespace

TEST(ReadOnlyFiles, EveryLoaderGivesItsCodeForBadFiles)
{
    TempHome home;
    // Wrapping each Load in a std::function lets one loop drive four unrelated classes. The
    // lambdas hold references, so the stores are declared before the table and outlive it.
    struct Loader {
        const char* fixture;
        std::function<int(const char*)> load;
    };
    CAlarmLinkStore links;
    CXmlBackUpManager backup;
    CXmlBackupPeriodTimeManager periods;
    XMLMonitorScheme scheme;
    const Loader loaders[] = {
        {"alarmlink.xml", [&](const char* f) { return links.Load(f); }},
        {"backup.xml", [&](const char* f) { return backup.Load(f); }},
        {"backupPeriod.xml", [&](const char* f) { return periods.Load(f); }},
        {"MonitorScheme.xml", [&](const char* f) { return scheme.Load(f); }},
    };
    // Every damaged variant is written to this one path, so the encoded name can be made once and
    // reused.
    const QByteArray file = QFile::encodeName(home.file("input.xml"));
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.fixture);
        EXPECT_EQ(XML_NULL_NAME, loader.load(nullptr));
        EXPECT_EQ(XML_LOAD_FAILED, loader.load(QFile::encodeName(home.file("missing.xml"))));
        const QByteArray whole = ReadWholeFile(FixturePath(loader.fixture));
        // The cuts give an empty file, one that stops near its beginning, one that stops halfway
        // and one that lacks just its last three bytes. Even the last must fail as a whole and not
        // return a later code for the part that could be read.
        for (int cut : {0, 60, whole.size() / 2, whole.size() - 3}) {
            WriteWholeFile(home.file("input.xml"), whole.left(cut));
            EXPECT_EQ(XML_LOAD_FAILED, loader.load(file)) << "cut at " << cut;
        }
        // This text is well-formed XML, so the reader succeeds and only the root's name is wrong.
        // That keeps XML_NO_ROOT apart from XML_LOAD_FAILED.
        WriteWholeFile(home.file("input.xml"), "<?xml version=\"1.0\" ?>\n<Other />\n");
        EXPECT_EQ(XML_NO_ROOT, loader.load(file));
    }
}

// A file under a UTF-8 declaration that ends inside a character: the XML
// reader steps over a character by the length its first byte claims and
// must not read past the file (the address checker's build sees it).
TEST(ReadOnlyFiles, AFileEndingInsideAUtf8CharacterIsReadWithinItsBytes)
{
    XMLMonitorScheme scheme;
    EXPECT_EQ(XML_LOAD_FAILED, scheme.Load(Fixture("MonitorScheme-cut-inside-a-character.xml")));
}

TEST(ReadOnlyFiles, AlarmLinksPerChannelWithTheirSetsAndPolicies)
{
    CAlarmLinkStore store;
    ASSERT_EQ(XML_OK, store.Load(Fixture("alarmlink.xml")));
    const auto& entries = store.Entries();
    // The keys are three numbers joined by colons, and the list compared here fixes their order as
    // well. An element that repeats a key adds no fourth entry.
    ASSERT_EQ(QList<QByteArray>({"1:0:0", "1:1:0", "3:0:2"}), entries.keys());

    const AlarmLinkEntry& first = entries["1:0:0"];
    // Only the kinds present in the file have a set; the others are absent from the map, not
    // stored with default values.
    ASSERT_EQ(QList<int16_t>({ALARM_LINK_MOTION, ALARM_LINK_SHELTER}), first.Sets.keys());
    const AlarmLinkSet& motion = first.Sets[ALARM_LINK_MOTION];  // the first element of that name
    EXPECT_EQ(ALARM_LINK_MOTION, motion.Kind);
    EXPECT_EQ(1, motion.AlarmRecord);
    EXPECT_EQ(5, motion.TimeBefore);
    EXPECT_EQ(30, motion.TimeAfter);
    EXPECT_EQ(1, motion.Capture);
    EXPECT_EQ(1, motion.Sound);
    ASSERT_EQ(2, motion.Policies.size());
    // The expected numbers differ from field to field, so an attribute read into the wrong field
    // shows up as a failure.
    const AlarmLinkPolicy& policy = motion.Policies[0];
    EXPECT_EQ(2, policy.DeviceID);
    EXPECT_EQ(3, policy.Channel);
    EXPECT_EQ(4, policy.Window);
    EXPECT_EQ(15, policy.StayTime);
    EXPECT_EQ(6, policy.PresetPoint);
    EXPECT_EQ(7, policy.Decoder);
    EXPECT_EQ(8, policy.DecoderChannel);
    EXPECT_EQ(9, motion.Policies[1].DeviceID);
    EXPECT_EQ(1, first.Sets[ALARM_LINK_SHELTER].Emap);

    // The later entry of a channel replaces the earlier one whole.
    const AlarmLinkEntry& replaced = entries["3:0:2"];
    // If the two elements for this key were merged, sets of the earlier one would be listed here
    // as well. Sets within one entry follow the opposite rule: there the first element of a name
    // counts.
    EXPECT_EQ(QList<int16_t>({ALARM_LINK_SENSOR}), replaced.Sets.keys());
    EXPECT_EQ(8, replaced.Sets[ALARM_LINK_SENSOR].TimeBefore);
    ASSERT_EQ(1, replaced.Sets[ALARM_LINK_SENSOR].Policies.size());
    EXPECT_EQ(5, replaced.Sets[ALARM_LINK_SENSOR].Policies[0].DeviceID);
}

TEST(ReadOnlyFiles, AlarmLinkStoreIsEmptiedOnlyByAFileThatLoads)
{
    TempHome home;
    CAlarmLinkStore store;
    ASSERT_EQ(XML_OK, store.Load(Fixture("alarmlink.xml")));
    // The temporary folder has no such file yet, so the load fails before anything is cleared and
    // the three entries from the fixture remain.
    EXPECT_EQ(XML_LOAD_FAILED, store.Load(QFile::encodeName(home.file("alarmlink.xml"))));
    EXPECT_EQ(3, store.Entries().size());

    // A valid file without entries is a success, and it does empty the store. The caller can't
    // take XML_OK to mean that there are links.
    WriteWholeFile(home.file("alarmlink.xml"), "<AlarmLink></AlarmLink>");
    EXPECT_EQ(XML_OK, store.Load(QFile::encodeName(home.file("alarmlink.xml"))));
    EXPECT_TRUE(store.Entries().isEmpty());

    // A missing attribute ends the load; what was read before stays.
    EXPECT_EQ(XML_MISSING_ATTRIBUTE, store.Load(Fixture("alarmlink_missing_policy_attribute.xml")));
    // The error leaves a partly filled store: the entry being read when the attribute was missed
    // is kept with the one policy completed before it. A caller that sees XML_MISSING_ATTRIBUTE
    // must not assume that the old or an empty state is in place.
    EXPECT_EQ(QList<QByteArray>({"4:0:1", "5:0:1"}), store.Entries().keys());
    EXPECT_EQ(1, store.Entries()["5:0:1"].Sets[ALARM_LINK_MOTION].Policies.size());
}

TEST(ReadOnlyFiles, BackupSettingsDisksAndChannels)
{
    CXmlBackUpManager backup;
    // The third channel has no "Name": the load ends there.
    EXPECT_EQ(XML_MISSING_FIELD, backup.Load(Fixture("backup.xml")));
    // The name is recorded although the load ended with an error, and so are the settings, disks
    // and channels read up to that point.
    EXPECT_EQ(Fixture("backup.xml"), backup.FileName());
    // Two kinds of absence differ. With "Maininfo" present but the attribute missing the value is
    // 0; with the whole element missing it is the default 15, as the second load shows.
    EXPECT_EQ(0, backup.PacketTime());  // missing in "Maininfo": 0, not the default
    EXPECT_TRUE(backup.Cover());
    EXPECT_EQ(7, backup.ReserveTime());
    EXPECT_EQ(3, backup.LinkPacketTime());
    EXPECT_EQ(QByteArray("Nightly copy"), backup.Name());
    ASSERT_EQ(3, backup.Disks().size());
    EXPECT_EQ(1, backup.Disks()[0].DiskID);
    EXPECT_EQ(0, backup.Disks()[1].DiskID);
    EXPECT_EQ(3, backup.Disks()[2].DiskID);
    // The third channel is dropped whole; the two completed before it stay.
    ASSERT_EQ(2, backup.Channels().size());
    EXPECT_EQ(1, backup.Channels()[0].DeviceID);
    EXPECT_EQ(2, backup.Channels()[0].ChannelNo);
    EXPECT_EQ(QByteArray("Front door"), backup.Channels()[0].Name);
    EXPECT_EQ(0, backup.Channels()[1].ChannelType);
    // The expected text is 35 bytes long and stops inside a word: a longer channel name is cut
    // without an error.
    EXPECT_EQ(QByteArray("A channel name well beyond thirty-f"), backup.Channels()[1].Name);

    // Without "Maininfo" every default stays; without "ChannelS" the load ends with 0.
    TempHome home;
    // The same object is loaded again on purpose. The values 0, 7 and 3 from the fixture must give
    // way to the defaults 15, 5 and 1, and both lists must be emptied, so a load may not build on
    // what the previous one left.
    WriteWholeFile(home.file("backup.xml"), "<BackupManager><Other/></BackupManager>");
    EXPECT_EQ(XML_OK, backup.Load(QFile::encodeName(home.file("backup.xml"))));
    EXPECT_EQ(15, backup.PacketTime());
    EXPECT_FALSE(backup.Cover());
    EXPECT_EQ(1, backup.LinkPacketTime());
    EXPECT_EQ(5, backup.ReserveTime());
    EXPECT_TRUE(backup.Name().isEmpty());
    EXPECT_TRUE(backup.Disks().isEmpty());
    EXPECT_TRUE(backup.Channels().isEmpty());
}

TEST(ReadOnlyFiles, BackupPeriodsPerWeek)
{
    CXmlBackupPeriodTimeManager periods;
    ASSERT_EQ(XML_OK, periods.Load(Fixture("backupPeriod.xml")));
    const auto& weeks = periods.Weeks();
    ASSERT_EQ(3, weeks.size());
    EXPECT_EQ(1, weeks[0].WeekNo);
    ASSERT_EQ(2, weeks[0].Periods.size());
    // The index is the position within the week, counted from 0. It starts again for the next
    // week, so it identifies a period only together with its week.
    EXPECT_EQ(0, weeks[0].Periods[0].Index);
    EXPECT_EQ(1, weeks[0].Periods[0].Status);
    // Times are seconds since midnight: 3600 is 01:00, 7200 is 02:00, and the 86399 further down
    // is 23:59:59.
    EXPECT_EQ(3600, weeks[0].Periods[0].StartTime);
    EXPECT_EQ(7200, weeks[0].Periods[0].EndTime);
    EXPECT_EQ(1, weeks[0].Periods[1].Index);
    EXPECT_EQ(0, weeks[0].Periods[1].EndTime);  // missing: 0
    EXPECT_EQ(0, weeks[1].WeekNo);
    EXPECT_EQ(0, weeks[1].Periods[0].Index);   // numbered within its week
    EXPECT_EQ(86399, weeks[1].Periods[0].EndTime);
    // A week without periods still gets its entry, so positions in the list follow the weeks in
    // the file.
    EXPECT_TRUE(weeks[2].Periods.isEmpty());

    TempHome home;
    // The root element has the same name as in the backup settings file. With nothing inside it,
    // the load succeeds and clears the three weeks read before.
    WriteWholeFile(home.file("p.xml"), "<BackupManager/>");
    EXPECT_EQ(XML_OK, periods.Load(QFile::encodeName(home.file("p.xml"))));
    EXPECT_TRUE(periods.Weeks().isEmpty());
}

TEST(ReadOnlyFiles, MonitorSchemeTasksWindowsAndProjects)
{
    XMLMonitorScheme scheme;
    // The load ends with an error, yet all the checks below read what was stored before it.
    // LastError() tells which attribute was missing, which the code alone does not.
    EXPECT_EQ(XML_MISSING_FIELD, scheme.Load(Fixture("MonitorScheme.xml")));
    EXPECT_EQ(QByteArray("Not Found Attribute=[name]"), scheme.LastError());
    EXPECT_EQ(12, scheme.IdCreator());

    ASSERT_EQ(2, scheme.Tasks().size());
    const XMLTask& task = scheme.Tasks()[0];
    EXPECT_EQ(1, task.ID);
    EXPECT_EQ(QByteArray("Entrance"), task.Name);
    // The windows are made from the task's count, not from the window elements, so windows without
    // channels exist too. Numbers in the file run from 1 while positions and Index run from 0: of
    // 4 windows, number 4 is at position 3.
    ASSERT_EQ(4, task.Windows.size());
    EXPECT_EQ(3, task.Windows[3].Index);
    ASSERT_EQ(2, task.Windows[0].Channels.size());
    const XMLChannel& channel = task.Windows[0].Channels[0];
    EXPECT_EQ(3, channel.ID);
    EXPECT_EQ(0, channel.Number);
    EXPECT_EQ(1, channel.SubStream);
    EXPECT_EQ(10, channel.TimeSpan);
    EXPECT_EQ(2, channel.PresetPos);
    // Windows numbered 0 and 5 are not in a task of 4 windows.
    EXPECT_TRUE(task.Windows[1].Channels.isEmpty());
    EXPECT_TRUE(task.Windows[2].Channels.isEmpty());
    ASSERT_EQ(1, task.Windows[3].Channels.size());
    EXPECT_EQ(4, task.Windows[3].Channels[0].ID);
    // A task of 70 windows keeps none.
    EXPECT_EQ(70, scheme.Tasks()[1].WindowCount);
    EXPECT_TRUE(scheme.Tasks()[1].Windows.isEmpty());

    ASSERT_EQ(2, scheme.Projects().size());
    const XMLProject& project = scheme.Projects()[0];
    EXPECT_EQ(QByteArray("Weekdays"), project.Name);
    ASSERT_EQ(2, project.Tasks.size());
    EXPECT_EQ(2, project.Tasks[1].TaskID);
    // Begin times are seconds since midnight; 64800 is 18:00.
    EXPECT_EQ(64800, project.Tasks[1].BeginTime);
    EXPECT_EQ(0, project.Tasks[1].Reserved);
    EXPECT_TRUE(scheme.Projects()[1].Tasks.isEmpty());
}

TEST(ReadOnlyFiles, MonitorSchemeErrorTexts)
{
    TempHome home;
    const QByteArray file = QFile::encodeName(home.file("MonitorScheme.xml"));
    XMLMonitorScheme scheme;
    struct Case {
        QByteArray content;  // empty: the file is missing
        int expected;
        QByteArray text;
    };
    // Every faulty text lacks one required attribute, so the message can name just that one. In
    // the presetPos case, window 2 of 2 is in range, so its channel really is read; outside the
    // range the missing attribute might go unnoticed.
    const Case cases[] = {
        {"", XML_LOAD_FAILED, "Load File Failed"},
        {"<Other/>", XML_NO_ROOT, "Not Found Root Node"},
        {"<MonitorScheme><Tasks><Task id='1' windows='1' name='x'/></Tasks></MonitorScheme>",
         XML_MISSING_FIELD, "Not Found Attribute=[idCreator]"},
        {"<MonitorScheme><Tasks idCreator='1'><Task id='1' name='x'/></Tasks></MonitorScheme>",
         XML_MISSING_FIELD, "Not Found Attribute=[windows]"},
        {"<MonitorScheme><Tasks idCreator='1'><Task id='1' windows='2' name='x'><Window "
         "wndNO='2'><Channel id='1' no='1' subStream='0' timeSpan='0'/></Window></Task></Tasks>"
         "</MonitorScheme>",
         XML_MISSING_FIELD, "Not Found Attribute=[presetPos]"},
        {"<MonitorScheme><Projects><Project name='p'><ITask id='1'/></Project></Projects>"
         "</MonitorScheme>",
         XML_MISSING_FIELD, "Not Found Attribute=[beginTime]"},
        {"<MonitorScheme/>", XML_OK, ""},
    };
    for (const Case& c : cases) {
        // Removing the file first keeps a case from loading its predecessor's text. It matters for
        // the empty content, which writes nothing and relies on the file being absent.
        QFile::remove(home.file("MonitorScheme.xml"));
        if (!c.content.isEmpty())
            WriteWholeFile(home.file("MonitorScheme.xml"), c.content);
        // One object serves all the cases, so the last one, a bare root that loads, also proves
        // that a success clears the error text left by the case before it.
        EXPECT_EQ(c.expected, scheme.Load(file)) << c.content.constData();
        EXPECT_EQ(c.text, scheme.LastError()) << c.content.constData();
    }
    EXPECT_EQ(XML_NULL_NAME, scheme.Load(nullptr));
    EXPECT_EQ(QByteArray("Invalid Param"), scheme.LastError());
}
