// The encode dialog on the real library with simulated devices: the media
// page of a four-channel camera offers what the device encodes, a saved sub
// stream is what the device streams next into the live tile, and a main
// resolution the device pairs with fewer sub streams narrows the sub stream.

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

#include "CEncodeConfig.h"
#include "CFancyDialog.h"
#include "CEncodeMediaConfig.h"
#include "EncodeRecords.h"
#include "EncodeRules.h"
#include "RemoteSiteTest.h"

using namespace encode_test;

namespace {

constexpr int kCamera = 1;  // the site's device 1, made a camera of four channels
constexpr int kWnd = 0;     // the first device added is the device of live window 0

class EncodeSite : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override { s.devices[kCamera].channels = 4; }

    // Opens the encode dialog as the "Encode" button does and waits for the
    // media page's record and both bit-rate lists.
    CEncodeConfig* OpenEncodeDialog()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kEncodeFunction);
        auto* dialog = qobject_cast<CEncodeConfig*>(window->functionDialog(CDeviceConfigWidget::kEncodeFunction));
        return dialog && WaitForPage(dialog->mediaPage()) ? dialog : nullptr;
    }
    bool WaitForPage(CEncodeMediaConfig* page)
    {
        return WaitUntil(
            [&] {
                return page->isRecordLoaded() && page->isReady() && Combo(page, "comboBoxBitRateMain")->count() > 0 &&
                       Combo(page, "comboBoxBitRateExtra")->count() > 0;
            },
            15000);
    }
    static QComboBox* Combo(QWidget* page, const char* name) { return Child<QComboBox>(page, name); }
    // The sub stream of channel 0 as the device keeps it since a write.
    SDK_VIDEO_FORMAT KeptSub()
    {
        SDK_VIDEO_FORMAT f{};
        QByteArray kept = KeptBlock(kCamera, SETWERK_CMD_ENCODE, 0);
        if (kept.isEmpty())
            kept = KeptBlock(kCamera, SETWERK_CMD_ENCODE, -1);  // kept for the whole device
        if (kept.size() >= ENC_STREAM_BLOCK(0, 1) + int(sizeof f))
            std::memcpy(&f, kept.constData() + ENC_STREAM_BLOCK(0, 1), sizeof f);
        return f;
    }
    // The picture sizes the library reported for live window 0.
    struct Sizes : QObject {
        QVector<QSize> seen;
    };
    void WatchSizes(Sizes* sizes)
    {
        QObject::connect(client, &CClient::resolutionChanged, sizes, [sizes](int wnd, int w, int h) {
            if (wnd == kWnd)
                sizes->seen.append(QSize(w, h));
        });
    }
};

TEST_F(EncodeSite, TheMediaPageOffersWhatTheDeviceEncodesAndASavedSubStreamReachesTheLiveTile)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    Sizes sizes;
    WatchSizes(&sizes);
    Tile tile;
    ASSERT_EQ(0, Tessel_Client_CreatePlayWindow(kWnd, tile.handle(), kLivePlayWindow));
    // The window may already show the device's main stream: the sub stream replaces it.
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(kCamera).liveStreamsNow == 1; }, 15000));
    Tessel_Client_StopPreview(kWnd);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(kCamera).liveStreamsNow == 0; }, 15000));
    sizes.seen.clear();
    ASSERT_EQ(1, Tessel_Client_SetWndStreamType(kWnd, 1));
    ASSERT_EQ(1, Tessel_Client_StartPreview(kWnd, 1));
    ASSERT_TRUE(WaitUntil([&] { return !sizes.seen.isEmpty(); }, 15000)) << "no picture size reported";
    EXPECT_EQ(QSize(352, 288), sizes.seen.last()) << "the factory sub stream is CIF";

    CEncodeConfig* dialog = OpenEncodeDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(QStringLiteral("Media"), dialog->tabWidget()->tabText(0));
    CEncodeMediaConfig* page = dialog->mediaPage();
    EXPECT_EQ(4, page->record().i32(ENC_CHANNEL_COUNT));
    EXPECT_EQ(QStringList({"H.264", "H.265"}), Items(Combo(page, "comboBoxCompressionMain")));
    EXPECT_EQ(QStringList({"H.264", "H.265"}), Items(Combo(page, "comboBoxCompressionExtra")));
    EXPECT_EQ(QStringList({"D1", "CIF", "AHD-M/720P", "AHD-H/1080P", "1080N"}),
              Items(Combo(page, "comboBoxResolutionMain")));
    EXPECT_EQ(QStringList({"D1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(QStringLiteral("D1"), Combo(page, "comboBoxResolutionMain")->currentText());
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(25, Combo(page, "comboBoxFPSMain")->count());
    EXPECT_EQ(25, Combo(page, "comboBoxFPSExtra")->count());
    // A CBR stream's first list preselects the first rate that reaches its stored 384.
    QComboBox* subRates = Combo(page, "comboBoxBitRateExtra");
    int reaching = 0;
    while (reaching < subRates->count() && subRates->itemText(reaching).toInt() < 384)
        ++reaching;
    EXPECT_EQ(reaching < subRates->count() ? reaching : 0, subRates->currentIndex());

    // QCIF first, so that the change to CIF at 15 is one the tile can see.
    Combo(page, "comboBoxResolutionExtra")->setCurrentIndex(2);
    dialog->applyButton()->click();
    EXPECT_TRUE(dialog->frame()->isVisible()) << "Apply keeps the dialog open";
    ASSERT_TRUE(WaitUntil([&] { return KeptSub().resolution == kQcif; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !sizes.seen.isEmpty() && sizes.seen.last() == QSize(176, 144); }, 15000))
        << "the tile's sub stream did not change to QCIF";

    Combo(page, "comboBoxResolutionExtra")->setCurrentIndex(1);
    Combo(page, "comboBoxFPSExtra")->setCurrentIndex(14);
    ASSERT_TRUE(WaitUntil([&] { return Combo(page, "comboBoxBitRateExtra")->count() > 0; }, 10000));
    dialog->okButton()->click();
    EXPECT_FALSE(dialog->frame()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return KeptSub().resolution == kCif && KeptSub().frameRate == 15; }, 10000));
    EXPECT_GT(KeptSub().bitRate, 0);
    ASSERT_TRUE(WaitUntil([&] { return sizes.seen.last() == QSize(352, 288); }, 15000))
        << "the tile's sub stream did not change to CIF";
    ASSERT_EQ(2, int(saves.size()));
    EXPECT_EQ(37, saves[1].type);

    // Opened again, the page reads what the device now keeps.
    window->onFunctionSelected(CDeviceConfigWidget::kEncodeFunction);
    ASSERT_TRUE(WaitForPage(page));
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(QStringLiteral("15"), Combo(page, "comboBoxFPSExtra")->currentText());
    dialog->cancelButton()->click();
    Tessel_Client_StopPreview(kWnd);
}

// The same camera with the encoding power of one channel at full size.
class EncodeSiteOfLittlePower : public EncodeSite {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        EncodeSite::AdjustSite(s);
        s.devices[kCamera].encodeChannels = 1;
    }
};

TEST_F(EncodeSiteOfLittlePower, AMainStreamThatTakesMostOfThePowerLeavesTheSubStreamFewFrames)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    CEncodeConfig* dialog = OpenEncodeDialog();
    ASSERT_NE(nullptr, dialog);
    CEncodeMediaConfig* page = dialog->mediaPage();
    ASSERT_EQ(25, Combo(page, "comboBoxFPSExtra")->count());
    // Edited off screen: the rebuilt lists post no paint requests of their own meanwhile.
    dialog->frame()->hide();
    // 61,977,600 less three channels of D1 and CIF at 25 less 720P at 25
    // leaves 920,000: nine CIF frames a second, no sub resolution above 960H.
    Combo(page, "comboBoxResolutionMain")->setCurrentIndex(2);
    ASSERT_TRUE(WaitUntil([&] { return Combo(page, "comboBoxFPSExtra")->count() == 9; }, 10000))
        << Combo(page, "comboBoxFPSExtra")->count();
    EXPECT_EQ(QStringList({"D1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(9, page->record().i32(ENC_STREAM_BLOCK(0, 1) + EncodeRules::kFrameRate));

    // Saved, the device keeps the narrowed sub stream.
    dialog->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return KeptSub().frameRate == 9; }, 10000));
    EXPECT_EQ(kCif, KeptSub().resolution);
}

TEST_F(EncodeSite, AMainResolutionThatAllowsFewerSubStreamsNarrowsTheSubStreamAndCancelKeepsTheDevice)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    CEncodeConfig* dialog = OpenEncodeDialog();
    ASSERT_NE(nullptr, dialog);
    CEncodeMediaConfig* page = dialog->mediaPage();
    Combo(page, "comboBoxResolutionExtra")->setCurrentIndex(0);  // D1
    ASSERT_EQ(kD1, page->record().i32(ENC_STREAM_BLOCK(0, 1) + EncodeRules::kResolution));

    // Beside a CIF main stream the device encodes a CIF or QCIF sub stream only.
    Combo(page, "comboBoxResolutionMain")->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return Items(Combo(page, "comboBoxResolutionExtra")) == QStringList({"CIF", "QCIF"}); },
                          10000));
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(kCif, page->record().i32(ENC_STREAM_BLOCK(0, 1) + EncodeRules::kResolution));
    EXPECT_EQ(25, Combo(page, "comboBoxFPSExtra")->count()) << "the device's power carries 25 frames";

    // Cancel sends nothing; the next opening shows the device's values.
    dialog->cancelButton()->click();
    EXPECT_TRUE(saves.empty());
    window->onFunctionSelected(CDeviceConfigWidget::kEncodeFunction);
    ASSERT_TRUE(WaitForPage(page));
    EXPECT_EQ(QStringLiteral("D1"), Combo(page, "comboBoxResolutionMain")->currentText());
    EXPECT_EQ(QStringList({"D1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
}

}  // namespace
