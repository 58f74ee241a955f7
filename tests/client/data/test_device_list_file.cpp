// The device list file: exact layout, round trips, every change written at
// once, failed saves retried by the writer thread (driven tick by tick),
// concurrent changes.

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>

#include "DataTestSupport.h"
#include "FixedText.h"
#include "PasswordCodec.h"
#include "TestSupport.h"
#include "XMLDeviceInfo.h"

namespace {

// Lets the writer thread make one look per Advance step.
class StepPace : public XMLDeviceInfo::Pace {
public:
    // The writer reports its finished look before it blocks. In the reverse order WaitParked would
    // never return, since no permit has been given by then.
    void WaitForTick() override
    {
        m_looked.release();
        m_permits.acquire();
    }
    // An extra permit lets a parked writer return from its wait, so that it can be stopped without
    // a tick.
    void Wake() override { m_permits.release(); }

    // Waits until the thread has made its first look and is waiting.
    void WaitParked() { m_looked.acquire(); }
    // Lets `ticks` seconds pass and waits until the thread has looked after each.
    void Advance(int ticks)
    {
        // Each permit lets the writer through one wait and to one more look, so Advance(30)
        // returns after exactly 30 looks. This holds only if WaitParked has already taken the
        // count of the first look; otherwise Advance would return one look early.
        m_permits.release(ticks);
        m_looked.acquire(ticks);
    }

private:
    // Ticks granted by the test and not yet used by the writer. It starts at 0, so the writer
    // blocks at its first wait.
    QSemaphore m_permits;
    // Looks the writer has finished and the test has not yet waited for.
    QSemaphore m_looked;
};

// Runs the writer as fast as it can.
class BusyPace : public XMLDeviceInfo::Pace {
public:
    // The wait is a short sleep that ends by itself, so Wake has nothing to do.
    void WaitForTick() override { QThread::usleep(50); }
    void Wake() override {}
};

// Several tests compare a saved list holding this device with devices_one.xml byte for byte, so a
// change to a stored value here needs the same change there. The quotes and the ampersand in the
// name have to be escaped in XML. ID stays 0 until AddDevice fills it in.
Tessel_DeviceInfo SampleDevice()
{
    Tessel_DeviceInfo device{};
    SetFieldText(device.DevName, "Hall \"A\" & B");
    SetFieldText(device.Adress, "127.0.0.2");
    SetFieldText(device.UserName, "admin");
    SetFieldText(device.PassWord, "s3cret");
    SetFieldText(device.MAC, "001122AABBCC");
    SetFieldText(device.Clound, "CLOUD0001");
    device.Port = 34567;
    device.Channel = 4;
    device.DigitChannel = 0;
    device.AlarmChannel = 2;
    device.DevFac = DEV_FAC_SDK;
    device.DevType = 1;
    device.OrgID = 7;
    device.LoginState = 1;   // not stored
    device.LoginHandle = 9;  // not stored
    return device;
}

struct Writer {
    // The list owns the pace; this plain pointer lets the test drive it and is valid only as long
    // as the list lives. It must be declared before the list, because members are initialised in
    // the order of declaration and the list's initialiser uses it.
    StepPace* pace = new StepPace;
    std::unique_ptr<XMLDeviceInfo> list{new XMLDeviceInfo(std::unique_ptr<StepPace>(pace))};

    // Call this before Advance. It takes the count of the writer's first look, so each later
    // Advance(n) stands for exactly n looks.
    void Start()
    {
        list->start();
        pace->WaitParked();
    }
};

// The walk uses the list's own cursor, so it moves any listing already under way on the same
// object.
QStringList ListedNames(XMLDeviceInfo& list)
{
    QStringList names;
    Tessel_DeviceInfo device{};
    for (int result = list.GetFirstDevice(&device); result == 0;
         result = list.GetNextDevice(&device))
        names << QString::fromUtf8(FieldText(device.DevName));
    return names;
}

class DeviceListFile : public ::testing::Test {
protected:
    void SetUp() override { WriteTestInstallSettings(); }
    QByteArray FilePath() const { return QFile::encodeName(home.file("devices.xml")); }

    // gtest builds a new fixture object for each test, so each one gets its own TempHome.
    TempHome home;
};

}  // namespace

TEST_F(DeviceListFile, FirstDeviceIsWrittenAtOnceAndMatchesLayout)
{
    Writer writer;
    // A file that does not exist gives kLoadFailed, yet the list can be used: the first addition
    // starts a new one.
    EXPECT_EQ(XMLDeviceInfo::kLoadFailed, writer.list->Load(FilePath()));
    writer.Start();

    Tessel_DeviceInfo device = SampleDevice();
    ASSERT_TRUE(writer.list->AddDevice(&device));
    // AddDevice writes the new identifier into the caller's record. An empty list starts at 1,
    // which leaves 2 as the next.
    EXPECT_EQ(1, device.ID);
    EXPECT_EQ(2, writer.list->NextId());

    // On disk when the addition returns, without a tick of the writer.
    EXPECT_FALSE(writer.list->IsDirty());
    const QByteArray written = ReadWholeFile(home.file("devices.xml"));
    EXPECT_EQ(ReadWholeFile(FixturePath("devices_one.xml")).toStdString(), written.toStdString());
    // The list is saved by way of a ".saving" file, which must be gone once the save has
    // succeeded.
    EXPECT_FALSE(QFile::exists(home.file("devices.xml.saving")));

    // The stored password is upper-case hex of the encoding, never the clear text.
    const QByteArray marker = "PassWord=\"";
    const int at = written.indexOf(marker) + marker.size();
    // The value runs from just behind the opening quote up to the next quote.
    const QByteArray stored = written.mid(at, written.indexOf('"', at) - at);
    EXPECT_EQ(stored, stored.toUpper());
    EXPECT_FALSE(written.contains("s3cret"));
    QByteArray clear;
    ASSERT_TRUE(DecodePassword(stored, &clear));
    EXPECT_EQ(QByteArray("s3cret"), clear);
}

TEST_F(DeviceListFile, EveryAdditionEditAndRemovalIsOnDiskWhenItReturns)
{
    Writer writer;
    writer.list->Load(FilePath());
    writer.Start();

    Tessel_DeviceInfo first = SampleDevice();
    writer.list->AddDevice(&first);
    Tessel_DeviceInfo second = SampleDevice();
    SetFieldText(second.DevName, "Gate");
    SetFieldText(second.Clound, "CLOUD0002");
    writer.list->AddDevice(&second);
    QByteArray written = ReadWholeFile(home.file("devices.xml"));
    EXPECT_TRUE(written.contains("DevName=\"Gate\""));
    // The additions took IDs 1 and 2, and GlobalID holds the next one to give out, 3.
    EXPECT_TRUE(written.contains("<GlobalID ID=\"3\" />"));

    SetFieldText(second.DevName, "Gate North");
    ASSERT_TRUE(writer.list->UpdateDevice(second.ID, &second));
    written = ReadWholeFile(home.file("devices.xml"));
    EXPECT_TRUE(written.contains("DevName=\"Gate North\""));
    // The updated element keeps its attribute order.
    EXPECT_LT(written.indexOf("ID=\"2\" Clound="), written.indexOf("DevName=\"Gate North\""));

    ASSERT_EQ(0, writer.list->RemoveDevice(first.ID));
    // A second object reads the file while the first is still alive, so this checks what is on
    // disk and not what the first holds in memory.
    XMLDeviceInfo reread;
    ASSERT_EQ(0, reread.Load(FilePath()));
    EXPECT_EQ(QStringList{"Gate North"}, ListedNames(reread));
    EXPECT_FALSE(writer.list->IsDirty());
    EXPECT_FALSE(QFile::exists(home.file("devices.xml.saving")));
}

TEST_F(DeviceListFile, RoundTripKeepsTextsAndCutsToTheFields)
{
    Tessel_DeviceInfo device = SampleDevice();
    // 64 bytes of a two-byte character fill the field with no terminator.
    SetFieldText(device.UserName, QString(40, QChar(0x00E9)).toUtf8());
    {
        XMLDeviceInfo list;
        list.Load(FilePath());
        ASSERT_TRUE(list.AddDevice(&device));
    }
    XMLDeviceInfo reread;
    ASSERT_EQ(0, reread.Load(FilePath()));
    Tessel_DeviceInfo loaded{};
    ASSERT_EQ(0, reread.GetFirstDevice(&loaded));
    EXPECT_EQ(1, loaded.ID);
    EXPECT_STREQ("Hall \"A\" & B", loaded.DevName);
    EXPECT_STREQ("s3cret", loaded.PassWord);
    // Without a terminator a string comparison would run past the end of the field, so exactly the
    // field's bytes are compared.
    EXPECT_EQ(0, std::memcmp(device.UserName, loaded.UserName, sizeof(loaded.UserName)));
    EXPECT_EQ(34567, loaded.Port);
    EXPECT_EQ(7, loaded.OrgID);
    // The sample had login state 1 and handle 9. Both read back as 0 because they describe a
    // session and are not written.
    EXPECT_EQ(0, loaded.LoginState);
    EXPECT_EQ(0, loaded.LoginHandle);
    EXPECT_EQ(-1, reread.GetNextDevice(&loaded));
    int global = 0;
    EXPECT_EQ(0, reread.ReadGlobalID(&global));
    EXPECT_EQ(2, global);
    EXPECT_TRUE(reread.HasCloudID("CLOUD0001"));
    // A cloud ID has to match in full; the same text without its last character is not found.
    EXPECT_FALSE(reread.HasCloudID("CLOUD000"));
}

TEST_F(DeviceListFile, TextsThatAreNotUtf8AreWrittenSoTheListLoadsAgain)
{
    // A text ending in part of a character (a Latin-1 name, a field cut from a
    // damaged file) must not make the written list unreadable.
    struct Case {
        const char* name;
        QByteArray devName;
        QByteArray readBack;
    };
    // Each bad byte becomes one U+FFFD: a lone E9 gives one, the pair E4 B8 gives two. The literal
    // "A\x80" "B" is split because a hex escape takes in every hex digit that follows, and B is
    // one.
    const Case cases[] = {
        {"latin-1 letter at the end", QByteArray("Caf\xE9"), QString::fromUtf8("Caf\uFFFD").toUtf8()},
        {"first bytes of three", QByteArray("Hall \xE4\xB8"), QString::fromUtf8("Hall \uFFFD\uFFFD").toUtf8()},
        {"stray continuation", QByteArray("A\x80" "B"), QString::fromUtf8("A\uFFFD" "B").toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("devices.xml"));
        Tessel_DeviceInfo odd = SampleDevice();
        SetFieldText(odd.DevName, c.devName);
        // A sound device follows the odd one. If the bad bytes damaged the markup after them, this
        // second entry would be lost or changed.
        Tessel_DeviceInfo plain = SampleDevice();
        SetFieldText(plain.Clound, "CLOUD0002");
        {
            XMLDeviceInfo list;
            list.Load(FilePath());
            ASSERT_TRUE(list.AddDevice(&odd));
            ASSERT_TRUE(list.AddDevice(&plain));
        }
        XMLDeviceInfo reread;
        ASSERT_EQ(XMLDeviceInfo::kOk, reread.Load(FilePath()));
        Tessel_DeviceInfo loaded{};
        ASSERT_EQ(0, reread.GetFirstDevice(&loaded));
        EXPECT_EQ(c.readBack, FieldText(loaded.DevName));
        EXPECT_EQ(34567, loaded.Port);
        ASSERT_EQ(0, reread.GetNextDevice(&loaded));
        EXPECT_STREQ("CLOUD0002", loaded.Clound);
        EXPECT_STREQ("Hall \"A\" & B", loaded.DevName);
    }

    // A mended text that outgrows its field is kept cut to it, so the device
    // is still found by the cloud ID it reads back with.
    QFile::remove(home.file("devices.xml"));
    Tessel_DeviceInfo full = SampleDevice();
    // The text is 60 letters and four bad bytes, 64 bytes in all. Mended, each bad byte takes
    // three, which makes 72. What reads back is the 60 letters and one whole U+FFFD, so the cut
    // leaves no part of a character behind.
    SetFieldText(full.Clound, QByteArray(60, 'N') + "\xFF\xFF\xFF\xFF");
    {
        XMLDeviceInfo list;
        list.Load(FilePath());
        ASSERT_TRUE(list.AddDevice(&full));
    }
    XMLDeviceInfo reread;
    ASSERT_EQ(XMLDeviceInfo::kOk, reread.Load(FilePath()));
    Tessel_DeviceInfo loaded{};
    ASSERT_EQ(0, reread.GetFirstDevice(&loaded));
    EXPECT_EQ(QByteArray(60, 'N') + "\xEF\xBF\xBD", FieldText(loaded.Clound));
    EXPECT_TRUE(reread.HasCloudID(FieldText(loaded.Clound).constData()));
}

TEST_F(DeviceListFile, HandEditedListWithBytesThatAreNotUtf8LoadsAndSavesTheSame)
{
    // Saved by an editor in Latin-1: "\xE9" right before a closing quote.
    const QByteArray edited =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceInfo>\n    <GlobalID ID=\"3\" />\n"
        "    <Device ID=\"1\" Clound=\"C1\" MAC=\"\" DevName=\"Caf\xE9\" Adress=\"127.0.0.2\" "
        "Port=\"34567\" UserName=\"admin\" PassWord=\"\" Channel=\"4\" DigitChannel=\"0\" "
        "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />\n"
        "    <Device ID=\"2\" Clound=\"C2\" MAC=\"\" DevName=\"Gate\" Adress=\"127.0.0.3\" "
        "Port=\"34568\" UserName=\"admin\" PassWord=\"\" Channel=\"1\" DigitChannel=\"0\" "
        "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />\n</DeviceInfo>\n";
    // In UTF-8 the byte E9 opens a character of three bytes. A reader that goes by that length
    // would swallow the closing quote and the space behind it, and the rest of the element with
    // them.
    WriteWholeFile(home.file("devices.xml"), edited);
    // The first pass reads the bytes as edited and saves them mended; the second reads that result
    // and must find the same devices, so a save does not change the list any further.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as edited" : "as saved");
        XMLDeviceInfo list;
        ASSERT_EQ(XMLDeviceInfo::kOk, list.Load(FilePath()));
        Tessel_DeviceInfo device{};
        ASSERT_EQ(0, list.GetFirstDevice(&device));
        EXPECT_EQ(QString::fromUtf8("Caf\uFFFD").toUtf8(), FieldText(device.DevName));
        // Port stands after the damaged name in the element, so its value shows that the
        // attributes behind the bad byte were still read.
        EXPECT_EQ(34567, device.Port);
        ASSERT_EQ(0, list.GetNextDevice(&device));
        EXPECT_STREQ("Gate", device.DevName);
        EXPECT_EQ(-1, list.GetNextDevice(&device));
        // The destructor saves the list; the second pass reads that.
    }
    // An ".unreadable" copy is kept when a load fails. Its absence shows that the list was
    // accepted both times.
    EXPECT_FALSE(QFile::exists(home.file("devices.xml.unreadable")));
}

TEST_F(DeviceListFile, DamagedDeclarationIsWrittenBackAsTheListsOwn)
{
    // The declaration's value holds a quote; the XML library would print it
    // back unescaped, and the saved list would no longer load.
    const QByteArray damaged = ReadWholeFile(FixturePath("devices_one.xml"))
                                   .replace("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                                            "<?xml version='\"1.0' encoding=\"latin1\" ?>");
    WriteWholeFile(home.file("devices.xml"), damaged);
    {
        XMLDeviceInfo list;
        // The load succeeds in spite of the declaration, and the "latin1" it names has no effect
        // on how the texts are read.
        ASSERT_EQ(XMLDeviceInfo::kOk, list.Load(FilePath()));
    }  // the destructor saves
    // No device was changed, yet the file is again equal to the fixture to the byte: the
    // declaration is written anew and not carried over from what was loaded.
    EXPECT_EQ(ReadWholeFile(FixturePath("devices_one.xml")).toStdString(),
              ReadWholeFile(home.file("devices.xml")).toStdString());
    XMLDeviceInfo reread;
    ASSERT_EQ(XMLDeviceInfo::kOk, reread.Load(FilePath()));
    EXPECT_EQ(QStringList{"Hall \"A\" & B"}, ListedNames(reread));
}

TEST_F(DeviceListFile, ReadsHandWrittenListWithFlawedEntries)
{
    QFile::copy(FixturePath("devices_flawed.xml"), home.file("devices.xml"));
    XMLDeviceInfo list;
    ASSERT_EQ(0, list.Load(FilePath()));

    Tessel_DeviceInfo device{};
    // A device without "Port" is listed with its identifier only.
    ASSERT_EQ(0, list.GetFirstDevice(&device));
    // The flawed entry still counts as a listed device and gives 0, with all but the ID left
    // empty. The walk must not end here, or device 4 behind it would be missed.
    EXPECT_EQ(3, device.ID);
    EXPECT_EQ(0, device.Channel);
    EXPECT_EQ(0, device.DevName[0]);
    EXPECT_EQ(0, device.Clound[0]);

    // Over-long texts are cut to their fields; a clear password is taken as it is;
    // a malformed number reads as 0.
    ASSERT_EQ(0, list.GetNextDevice(&device));
    EXPECT_EQ(4, device.ID);
    // A cut text may fill its field to the last byte with no terminator, so these are read through
    // FieldText. The short password can be compared as a C string.
    EXPECT_EQ(QByteArray(64, 'N'), FieldText(device.DevName));
    EXPECT_EQ(QByteArray("192.168.100.2001"), FieldText(device.Adress));
    EXPECT_EQ(QByteArray(32, 'M'), FieldText(device.MAC));
    EXPECT_STREQ("plain", device.PassWord);
    EXPECT_EQ(0, device.Port);
    EXPECT_EQ(-1, list.GetNextDevice(&device));

    // The unreadable entry is neither found by identifier nor by cloud serial.
    EXPECT_FALSE(list.HasCloudID("PARTIAL"));
    EXPECT_TRUE(list.HasCloudID("LONG"));
    // Listing and lookup differ for device 3: the walk returns it, but it can be neither updated
    // nor removed by its ID.
    EXPECT_FALSE(list.UpdateDevice(3, &device));
    EXPECT_EQ(-1, list.RemoveDevice(3));

    int global = 0;
    EXPECT_EQ(0, list.ReadGlobalID(&global));
    EXPECT_EQ(9, global);
    // The next ID comes from GlobalID, 9, and not from the highest listed ID, 4, which would give
    // 5. IDs used earlier are thus not given out a second time.
    EXPECT_EQ(9, list.NextId());
}

TEST_F(DeviceListFile, RemovingTheLastDeviceLeavesGlobalIdOnly)
{
    {
        XMLDeviceInfo list;
        list.Load(FilePath());
        Tessel_DeviceInfo device = SampleDevice();
        list.AddDevice(&device);
        EXPECT_EQ(0, list.RemoveDevice(device.ID));
        // A second removal of the same ID finds nothing and gives -1; it does no harm to the list.
        EXPECT_EQ(-1, list.RemoveDevice(device.ID));
    }
    const QByteArray written = ReadWholeFile(home.file("devices.xml"));
    // GlobalID stays at 2 after its only device is gone, and the root element remains, so the file
    // can still be loaded.
    EXPECT_EQ(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceInfo>\n"
                         "    <GlobalID ID=\"2\" />\n</DeviceInfo>\n"),
              written);
    XMLDeviceInfo reread;
    ASSERT_EQ(0, reread.Load(FilePath()));
    Tessel_DeviceInfo device{};
    EXPECT_EQ(-1, reread.GetFirstDevice(&device));
    EXPECT_EQ(1, reread.NextId());  // "GlobalID" is read only after a listed device
}

TEST_F(DeviceListFile, BadFilesGiveTheirCodes)
{
    XMLDeviceInfo list;
    EXPECT_EQ(XMLDeviceInfo::kNullName, list.Load(nullptr));
    int global = 0;
    // With nothing loaded there is no GlobalID to read, which gives -1. An element that is there
    // but lacks its ID gives kMissingAttribute instead.
    EXPECT_EQ(-1, list.ReadGlobalID(&global));

    WriteWholeFile(home.file("devices.xml"), "<DeviceInfo><GlobalID/></DeviceInfo>");
    ASSERT_EQ(0, list.Load(FilePath()));
    EXPECT_EQ(XMLDeviceInfo::kMissingAttribute, list.ReadGlobalID(&global));

    WriteWholeFile(home.file("devices.xml"), "<DeviceInfo/>");
    // Each Load replaces what the same object held before. If the earlier content remained, the
    // next call would give kMissingAttribute again and not -1.
    ASSERT_EQ(0, list.Load(FilePath()));
    EXPECT_EQ(-1, list.ReadGlobalID(&global));
}

TEST_F(DeviceListFile, TruncatedFileIsKeptAndNotOverwrittenByAnEmptyList)
{
    // 120 bytes end inside the document, so the elements are left open and the parser must refuse
    // it.
    const QByteArray truncated = ReadWholeFile(FixturePath("devices_one.xml")).left(120);
    WriteWholeFile(home.file("devices.xml"), truncated);
    {
        XMLDeviceInfo list;
        EXPECT_EQ(XMLDeviceInfo::kLoadFailed, list.Load(FilePath()));
        Tessel_DeviceInfo device{};
        EXPECT_EQ(-1, list.GetFirstDevice(&device));
    }
    // The list has been destroyed by now. Its destructor saves a loaded list, but after a failed
    // load it must leave the file alone, or the user's devices would be replaced by an empty list.
    EXPECT_EQ(truncated, ReadWholeFile(home.file("devices.xml")));
    EXPECT_EQ(truncated, ReadWholeFile(home.file("devices.xml.unreadable")));

    // The first addition after a failed load makes a fresh list.
    {
        XMLDeviceInfo list;
        // This load fails as well, since the damaged file is still there. The addition that
        // follows gives the list content of its own, and from then on the file may be replaced.
        // The new device gets ID 1, as in the fixture.
        list.Load(FilePath());
        Tessel_DeviceInfo device = SampleDevice();
        list.AddDevice(&device);
    }
    EXPECT_EQ(ReadWholeFile(FixturePath("devices_one.xml")),
              ReadWholeFile(home.file("devices.xml")));
}

TEST_F(DeviceListFile, FailedSaveStaysDirtyAndIsRetriedAtTheNextMark)
{
    // The folder is not created yet, so every save into it fails until mkpath below.
    const QString folder = home.file("operator");
    Writer writer;
    writer.list->Load(QFile::encodeName(folder + "/devices.xml"));
    writer.Start();
    Tessel_DeviceInfo device = SampleDevice();
    writer.list->AddDevice(&device);  // the folder does not exist: the save fails
    EXPECT_TRUE(writer.list->IsDirty());
    EXPECT_FALSE(QFile::exists(folder + "/devices.xml"));

    // The writer retries at every 30th look. The first try comes at look 30 and fails because the
    // folder is still missing.
    writer.pace->Advance(30);  // the writer's try fails too
    EXPECT_TRUE(writer.list->IsDirty());
    EXPECT_FALSE(QFile::exists(folder + "/devices.xml"));
    EXPECT_FALSE(QFile::exists(folder + "/devices.xml.saving"));

    ASSERT_TRUE(QDir().mkpath(folder));
    // These are looks 31 to 59. The folder exists now, but the next try is not due, so nothing may
    // be written yet.
    writer.pace->Advance(29);
    EXPECT_FALSE(QFile::exists(folder + "/devices.xml"));
    // Look 60 is the next mark: the save succeeds and the list is no longer dirty. A single look
    // counted wrongly in StepPace would shift this result.
    writer.pace->Advance(1);
    EXPECT_FALSE(writer.list->IsDirty());
    EXPECT_EQ(ReadWholeFile(FixturePath("devices_one.xml")),
              ReadWholeFile(folder + "/devices.xml"));
}

TEST_F(DeviceListFile, RemovingTheDeviceUnderTheCursorKeepsListing)
{
    XMLDeviceInfo list;
    list.Load(FilePath());
    for (const char* name : {"one", "two", "three"}) {
        Tessel_DeviceInfo device = SampleDevice();
        SetFieldText(device.DevName, name);
        list.AddDevice(&device);
    }
    Tessel_DeviceInfo device{};
    // The call returns "one" and already moves the cursor to the device after it, "two", which has
    // ID 2.
    ASSERT_EQ(0, list.GetFirstDevice(&device));  // cursor on "two"
    // The removal deletes the very entry the cursor stands on, so the cursor has to move on to
    // "three" first. Otherwise the next call would read an entry that no longer exists.
    EXPECT_EQ(0, list.RemoveDevice(2));
    ASSERT_EQ(0, list.GetNextDevice(&device));
    EXPECT_STREQ("three", device.DevName);
}

TEST_F(DeviceListFile, ConcurrentChangesWhileTheWriterSaves)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    {
        XMLDeviceInfo list(std::make_unique<BusyPace>());
        list.Load(FilePath());
        list.start();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it while the threads run.
            // The list is captured by reference, which is sound because all threads are joined
            // before it goes out of scope.
            threads.emplace_back([&list, t] {
                for (int i = 0; i < kRounds; ++i) {
                    Tessel_DeviceInfo device = SampleDevice();
                    SetFieldText(device.DevName, QByteArray("dev-") + QByteArray::number(t) +
                                                     "-" + QByteArray::number(i));
                    // AddDevice puts the new ID into this thread's own record, and the update and
                    // removal use that ID. Each thread therefore changes only its own devices, and
                    // the totals at the end do not depend on timing.
                    list.AddDevice(&device);
                    list.UpdateDevice(device.ID, &device);
                    if (i % 2 == 1)
                        list.RemoveDevice(device.ID);
                    // The result does not matter; the call adds a reader while other threads
                    // change the list and the writer saves it.
                    list.HasCloudID("CLOUD0001");
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // The writer is stopped after the last change and before the list is destroyed, so no
        // thread is still using the list when the block ends.
        list.Stop();
    }
    XMLDeviceInfo reread;
    ASSERT_EQ(0, reread.Load(FilePath()));
    // Each thread adds 40 devices and removes those of its 20 odd rounds. Of 160 devices 80
    // remain.
    EXPECT_EQ(kThreads * kRounds / 2, ListedNames(reread).size());
    int global = 0;
    reread.ReadGlobalID(&global);
    // 160 additions take IDs 1 to 160, so the next is 161. A smaller number would mean that two
    // threads had been given the same ID.
    EXPECT_EQ(kThreads * kRounds + 1, global);
}
