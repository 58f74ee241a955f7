// Every page of the remote-configuration window on the real library with a
// simulated device whose records hold values off every list and range the
// forms offer: shown, and saved without an edit, each page sends back the
// bytes the device sent, and the device keeps them.

#include <QByteArray>

#include <functional>
#include <memory>

#include "AllConfigPages.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

namespace {

class UntouchedSite : public RemoteSiteTest {
protected:
    // The record of `type` the device answers now.
    QByteArray DeviceRecord(int type) { return ReadNow(type); }
    // Has the device keep `record` as its record of `type` (written as a
    // save of the window writes it); false when it keeps something else
    // than the bytes that may move on their own (`moves`: the clock).
    bool SeedDevice(int type, const QByteArray& record, const std::function<bool(int)>& moves)
    {
        auto* writer = new BarePage(type, record.size(), host.get());
        writer->show();
        if (!WaitUntil([&] { return writer->isRecordLoaded(); }, 10000))
            return false;
        std::memcpy(writer->record().data(), record.constData(), size_t(record.size()));
        ClearToast();
        writer->onSaveConfig();
        const bool answered = WaitUntil([] { return Toast().contains(QStringLiteral("Save Config")); }, 10000);
        delete writer;
        if (!answered)
            return false;
        for (int offset : ChangedOffsets(record, DeviceRecord(type)))
            if (!moves(offset))
                return false;
        return true;
    }
};

// Bytes of a record that the seed takes from the device's own record: what
// the simulated device acts on (its address, ports and servers, its clock)
// or checks before it keeps a record.
bool DeviceOwned(int type, int offset)
{
    switch (type) {
    case 2: return (offset >= 68 && offset < 72) || (offset >= 84 && offset < 88);  // its address and port move the device
    case 8: return offset < 324;  // the DDNS kinds the device offers: its own list, never written
    case 35: return offset >= 8620 && offset < 8648;  // a clock the device accepts
    case 38: return offset >= int(sizeof(OUTPUT_MODE_CONFIG_INFO));  // the general record the device fills in
    default: return false;
    }
}

TEST_F(UntouchedSite, EveryPageSendsBackWhatTheDeviceSentAndTheDeviceKeepsIt)
{
    host->show();
    window->show();
    const int32_t id = BindTo(1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitForCapabilities());
    uint32_t seed = 71;
    for (const PageCase& c : AllConfigPages()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CConfigPageBase> probe(c.make());
        const int type = probe->configType(), size = probe->configSize();
        probe.reset();
        const QByteArray own = DeviceRecord(type);
        ASSERT_EQ(size, own.size());
        QByteArray record = PatternRecord(size, seed++);
        for (int i = 0; i < size; ++i)
            if (DeviceOwned(type, i))
                record[i] = own[i];
        if (!SeedDevice(type, record, c.moves)) {
            const QVector<int> off = ChangedOffsets(record, DeviceRecord(type));
            ADD_FAILURE() << "the device does not keep the record of type " << type << ": " << off.size()
                          << " bytes from " << off.value(0) << " to " << off.value(off.size() - 1);
            continue;
        }
        const QByteArray sent = DeviceRecord(type);
        CConfigPageBase* page = c.make();
        page->setParent(host.get());
        page->show();
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
        saves.clear();
        ClearToast();
        page->onSaveConfig();
        ASSERT_EQ(1u, saves.size()) << "an untouched save is sent";
        ASSERT_TRUE(WaitUntil([] { return Toast().contains(QStringLiteral("Save Config")); }, 10000));
        int moved = 0;
        for (int offset : ChangedOffsets(sent, saves.back().record))
            moved += !c.moves(offset);
        EXPECT_EQ(0, moved) << "bytes the save changed, first at " << ChangedOffsets(sent, saves.back().record).value(0);
        int kept = 0;
        for (int offset : ChangedOffsets(sent, DeviceRecord(type)))
            kept += !c.moves(offset);
        EXPECT_EQ(0, kept) << "bytes the device now holds otherwise";
        delete page;
    }
}

}  // namespace
