// The LAN search against the device simulator: three devices of the device
// protocol and two that speak the camera web services, one of those on the
// address of a device-protocol device. Traffic goes only to the listed
// loopback targets (broadcast and multicast off).
#include <QCryptographicHash>
#include <QSet>

#include <arpa/inet.h>

#include "LanSearch.h"
#include "LoginTestSite.h"

namespace {

struct Found {
    Tessel_LanDeviceInfo record;
    QByteArray number;  // data2
};

class LanSearchSite : public LoginTestSite {
protected:
    static constexpr int kNoSerial = 2;      // a device-protocol device that reports no serial
    static constexpr int kCamera = 3;        // web-services camera at its own address
    static constexpr int kSharedCamera = 4;  // web-services camera at device 0's address

    void SetUp() override
    {
        LoginTestSite::SetUp();
        CMessageHub::Instance()->SetCallback(&LanSearchSite::Note, this);
        site = devsim::MakeSite(5, std::string());
        for (devsim::DeviceSpec& d : site.devices)
            d.password = "pw" + std::to_string(d.index);
        site.devices[kNoSerial].searchSerial = false;
        site.devices[kCamera].family = DEV_FAC_ONVIF;
        site.devices[kSharedCamera].family = DEV_FAC_ONVIF;
        site.devices[kSharedCamera].port = 8080;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error, [](devsim::SiteSpec& s) {
            s.devices[kSharedCamera].address = s.devices[0].address;
        })) << error;
        WriteSearchTargets(sim);
    }

    void TearDown() override
    {
        CMessageHub::Instance()->SetCallback(&CallerLog::Record, &calls);
        LoginTestSite::TearDown();
    }

    static int Note(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                    intptr_t data1, intptr_t data2, int32_t extra, void* user)
    {
        auto* self = static_cast<LanSearchSite*>(user);
        CallerLog::Record(category, type, device, channel, value, data1, data2, extra, &self->calls);
        if (category == EVENT_CAT_LAN_SEARCH && type == EVENT_LAN_DEVICE_FOUND && data1 && data2) {
            EXPECT_EQ(device, 0);
            EXPECT_EQ(channel, 0);
            EXPECT_EQ(value, 0);
            std::lock_guard<std::mutex> lock(self->foundMutex);
            self->found.push_back({*reinterpret_cast<const Tessel_LanDeviceInfo*>(data1),
                                   QByteArray(reinterpret_cast<const char*>(data2))});
        }
        return 0;
    }

    // Runs one search to its end; what it reported.
    std::vector<Found> Search(int flag, const std::function<void()>& whileSearching = {})
    {
        {
            std::lock_guard<std::mutex> lock(foundMutex);
            found.clear();
        }
        // Answers may come late on a loaded machine: the caller's wait is generous.
        Tessel_Client_SearchDevice(0, nullptr, flag, 3000);
        EXPECT_TRUE(WaitUntil([&] { return dc->IsLanSearching(); }));
        if (whileSearching)
            whileSearching();
        // The discovery waits 2 s, longer than the device library's search.
        EXPECT_TRUE(WaitUntil([&] { return !dc->IsLanSearching(); }, 10000));
        std::lock_guard<std::mutex> lock(foundMutex);
        return found;
    }

    QSet<QByteArray> Addresses(const std::vector<Found>& reports)
    {
        QSet<QByteArray> out;
        for (const Found& f : reports)
            out.insert(FieldText(f.record.Adress));
        return out;
    }

    QByteArray AddressOf(int index) const { return QByteArray::fromStdString(sim.device(index).address); }

    // The device as the program adds it from a search result.
    int32_t AddFound(int index)
    {
        Tessel_DeviceInfo r = Record(index);
        SetFieldText(r.MAC, QByteArray::fromStdString(sim.device(index).mac));
        r.DevFac = sim.device(index).family;
        return Add(r);
    }

    QByteArray IdentifierOf(int index) const
    {
        const devsim::DeviceSpec d = sim.device(index);
        return QByteArray::fromStdString(d.serial + "_" + d.mac);
    }

    std::mutex foundMutex;
    std::vector<Found> found;
};

TEST(LanSearchTexts, AMissingSerialIsMadeFromTheMac)
{
    // "02:48:56:00:00:01" -> 0x024856000001 + 5 -> "024856000006" -> MD5 bytes 4-11.
    const QByteArray digest = QCryptographicHash::hash("024856000006", QCryptographicHash::Md5);
    EXPECT_EQ(CLanSearch::SerialFromMac("02:48:56:00:00:01"), digest.mid(4, 8).toHex());
    EXPECT_EQ(CLanSearch::SerialFromMac("02:48:56:00:00:01").size(), 16);
    EXPECT_EQ(CLanSearch::ColonMac("0248560000ab"), QByteArray("02:48:56:00:00:ab"));
    EXPECT_EQ(CLanSearch::ColonMac("02:48:56:00:00:ab"), QByteArray("02:48:56:00:00:ab"));
}

TEST_F(LanSearchSite, FiveDevicesOnFourAddressesAreReportedOnceEach)
{
    const std::vector<Found> reports = Search(0);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(Addresses(reports),
              (QSet<QByteArray>{AddressOf(0), AddressOf(1), AddressOf(kNoSerial), AddressOf(kCamera)}));
    for (const Found& f : reports) {
        const QByteArray address = FieldText(f.record.Adress);
        // data2: the address as a number in host order, in decimal.
        EXPECT_EQ(f.number.toUInt(), ntohl(inet_addr(address.constData()))) << address.constData();
        // Kept in the data center's LAN cache under serial_MAC.
        const QByteArray identifier = FieldText(f.record.Clound) + '_' + FieldText(f.record.MAC);
        Tessel_LanDeviceInfo cached;
        EXPECT_TRUE(dc->GetLanDeviceInfo(&cached, identifier.constData())) << identifier.constData();
        EXPECT_EQ(FieldText(cached.Adress), address);
    }
    for (const Found& f : reports) {
        const QByteArray address = FieldText(f.record.Adress);
        const int index = address == AddressOf(0) ? 0 : address == AddressOf(1) ? 1
                        : address == AddressOf(kNoSerial) ? kNoSerial : kCamera;
        const devsim::DeviceSpec d = sim.device(index);
        EXPECT_EQ(FieldText(f.record.MAC), QByteArray::fromStdString(d.mac));
        EXPECT_EQ(FieldText(f.record.Clound),
                  index == kNoSerial ? CLanSearch::SerialFromMac(QByteArray::fromStdString(d.mac))
                                     : QByteArray::fromStdString(d.serial));
        if (index != kCamera) {
            EXPECT_EQ(FieldText(f.record.DevName), FieldText(f.record.Adress));
            EXPECT_EQ(f.record.Port, d.port);
            EXPECT_EQ(FieldText(f.record.SubMask), QByteArray("255.0.0.0"));
            EXPECT_EQ(FieldText(f.record.GateWay), QByteArray("127.0.0.1"));
            EXPECT_EQ(f.record.SearchWords[2], d.totalChannels());
            EXPECT_EQ(f.record.SearchWords[3], d.alarmIn);
            EXPECT_EQ(f.record.SearchWords[4], d.alarmOut);
        }
    }
}

TEST_F(LanSearchSite, DevicesAlreadyAddedAreLeftOutUnlessTheFilterFlagAsksForThem)
{
    const int32_t sdkDevice = AddFound(1);
    const int32_t camera = AddFound(kCamera);
    ASSERT_GT(sdkDevice, 0);
    ASSERT_GT(camera, 0);
    EXPECT_EQ(Addresses(Search(0)), (QSet<QByteArray>{AddressOf(0), AddressOf(kNoSerial)}));
    // The flag lets the device library's search report added devices; the
    // discovery never reports them.
    EXPECT_EQ(Addresses(Search(1)), (QSet<QByteArray>{AddressOf(0), AddressOf(1), AddressOf(kNoSerial)}));
}

TEST_F(LanSearchSite, ADeviceRemovedWhileTheSearchRunsIsNotReported)
{
    ASSERT_GT(AddFound(kCamera), 0);
    const QByteArray serial = QByteArray::fromStdString(sim.device(kCamera).serial);
    const std::vector<Found> reports = Search(0, [&] {
        ASSERT_EQ(Tessel_Client_RemoveDeviceByID(IdentifierOf(kCamera).constData(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return dc->IsIgnoredSearchID(serial); }));
    });
    EXPECT_EQ(Addresses(reports), (QSet<QByteArray>{AddressOf(0), AddressOf(1), AddressOf(kNoSerial)}));
    // The next search starts with an empty ignore set and finds it again.
    EXPECT_FALSE(dc->IsIgnoredSearchID(QByteArray("no such serial")));
    EXPECT_TRUE(Addresses(Search(0)).contains(AddressOf(kCamera)));
}

TEST_F(LanSearchSite, AResultMovesOnlyTheDeviceWhoseOwnMacItCarries)
{
    // Stored with the serial of device 0 but no MAC of its own, elsewhere.
    Tessel_DeviceInfo spoofable = Record(0);
    SetFieldText(spoofable.Adress, QByteArray("127.1.1.1"));
    SetFieldText(spoofable.DevName, QByteArray("127.1.1.1"));
    SetFieldText(spoofable.MAC, QByteArray(CDataCenter::kAnyMac));
    const int32_t zeroMac = Add(spoofable);
    // Device 1 with its own MAC, on a port it no longer uses.
    Tessel_DeviceInfo moved = Record(1);
    SetFieldText(moved.MAC, QByteArray::fromStdString(sim.device(1).mac));
    moved.Port = 1234;
    const int32_t ownMac = Add(moved);
    ASSERT_GT(zeroMac, 0);
    ASSERT_GT(ownMac, 0);

    Search(0);
    Tessel_DeviceInfo after{};
    ASSERT_TRUE(dc->CopyDeviceByID(zeroMac, &after));
    EXPECT_EQ(FieldText(after.Adress), QByteArray("127.1.1.1"));
    EXPECT_EQ(after.Port, spoofable.Port);
    ASSERT_TRUE(dc->CopyDeviceByID(ownMac, &after));
    EXPECT_EQ(FieldText(after.Adress), AddressOf(1));
    EXPECT_EQ(after.Port, sim.device(1).port);
}

}  // namespace
