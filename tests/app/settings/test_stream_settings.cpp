// The stream page against the real library and simulated devices: what it
// lists from a device's encode record, the bit rates the configuration
// library offers, the extra-stream recomputation over hand-built records,
// the save and what the device keeps, and the refusals.

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "EncodeRules.h"
#include "StreamPageSite.h"
#include "setwerk.h"

namespace {

// Drives the stream page through its combo boxes, check boxes and save button, then compares what
// the boxes show with the bytes of the page's record. Expected bit rates come from asking the
// configuration library directly with that same record, so they follow the library's formula.
// Tests of budgets and malformed input overwrite the loaded record with a hand-built one and
// replay the device's answer, which is why a page must be loaded before that. Bit rates and
// recomputed lists arrive later through the event loop, hence the polling waits. The entries of
// these two arrays stand in the order the boxes list them.
const char* const kMainNames[] = {"D1", "CIF", "AHD-M/720P", "AHD-H/1080P", "1080N"};
const char* const kExtraNames[] = {"D1", "CIF", "QCIF"};

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// Both ends are included, so Numbers(1, 25) is the full list of a 25 fps box; a start above the
// end gives an empty list.
QStringList Numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

// Reads up to the first value that is zero or negative, six at the most. Callers zero the array
// before the library fills it, so the unused tail ends the list.
QStringList Rates(const int32_t* rates)
{
    QStringList list;
    for (int i = 0; i < 6 && rates[i] > 0; ++i)
        list << QString::number(rates[i]);
    return list;
}

// A hand-built record: one channel (unless told), flags for D1, CIF and
// 1080P (main and extra), capacity for 1080P and CIF at 25 fps; main 1080P
// at 25, extra CIF at 25, both videos on.
struct HandRecord {
    // Zero-filled, so a field the constructor does not set, such as the channel cap or the frame
    // standard, reads as 0.
    std::vector<char> bytes = std::vector<char>(CStreamSettings::kEncodeConfigSize, 0);
    // The view writes through to `bytes`, so `view().setI32(...)` on a temporary is enough to
    // change the record. Resizing `bytes` would leave an earlier view pointing at freed memory.
    RecordView view() { return RecordView(bytes.data(), int(bytes.size())); }

    HandRecord()
    {
        RecordView r = view();
        r.setI32(ENC_CHANNEL_COUNT, 1);
        r.setI32(ENC_MAX_MAIN_FPS, 25);
        r.setI32(ENC_MAX_EXTRA_FPS, 25);
        // Exactly what the default formats use: 51840000 for 1080P at 25 plus 2534400 for CIF at
        // 25, together 54374400. Lowering the main stream to D1 frees budget, which the
        // recomputation test relies on.
        r.setU32(ENC_TOTAL_CAPACITY, 2073600u * 25u + 101376u * 25u);
        // Rows of the resolution table, not positions in a box: 0 is D1, 3 is CIF and 14 is 1080P.
        for (int k : {0, 3, 14}) {
            r.setI32(ENC_MAIN_RES_FLAGS + 4 * k, 1);
            r.setI32(ENC_EXTRA_RES_FLAGS + 4 * k, 1);
        }
        r.setI32(ENC_COMPRESSION_FLAGS + 4 * ENC_CODEC_H264, 1);
        for (int ch = 0; ch < 2; ++ch) {
            // One mask per channel and main resolution row, at index 32 * channel + row; bit k
            // permits extra row k. 27 is bits 0, 1, 3 and 4 (D1, HD1, CIF, QCIF), and 24 is bits 3
            // and 4 (CIF, QCIF). Both channels get masks, though the count says one until a test
            // raises it.
            r.setI32(ENC_EXTRA_RES_MASK + 4 * (32 * ch + 0), 27);
            r.setI32(ENC_EXTRA_RES_MASK + 4 * (32 * ch + 3), 24);
            r.setI32(ENC_EXTRA_RES_MASK + 4 * (32 * ch + 14), 27);
        }
        SetFormat(0, 0, {ENC_CODEC_H264, 14, 0, 4, 25, 4096, 4}, true);
        SetFormat(0, 1, {ENC_CODEC_H264, 3, 0, 3, 25, 384, 4}, true);
    }
    // Overwrites the format at the start of the stream's block and then its video flag, which lies
    // outside the format; the rest of the block, audio flag included, keeps its value.
    void SetFormat(int channel, int stream, SDK_VIDEO_FORMAT f, bool video)
    {
        std::memcpy(bytes.data() + ENC_STREAM_BLOCK(channel, stream), &f, sizeof f);
        view().setFlag(ENC_STREAM_BLOCK(channel, stream) + ENC_STREAM_VIDEO_ON, video);
    }
};

// Shows a hand-built record in the page loaded from window 0 as if the
// device had answered it; the page's queries still go to the real library.
void ShowRecord(CStreamSettings& page, HandRecord& record)
{
    // The handler is handed the page's own buffer, so the copy has to come first. It also undoes
    // whatever an earlier case changed in that record.
    std::memcpy(page.record().data(), record.bytes.data(), record.bytes.size());
    page.onResponseGetConfig(page.device(), 0, CStreamSettings::kEncodeConfigType, page.record().data(),
                             CStreamSettings::kEncodeConfigSize, 1);
}

// Waits for windows 0 to 2 only. Window 3 is left out because the refusal test expects its device
// to be offline.
class StreamPage : public StreamPageSite {
protected:
    void SetUp() override
    {
        StreamPageSite::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the wait below would run on a half-built site.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0) && LoggedIn(1) && LoggedIn(2); }, 20000))
            << "the devices did not log in";
    }
};

TEST_F(StreamPage, ListsTheDevicesFlaggedResolutionsAndTheBitRatesOfItsFormula)
{
    CStreamSettings page;
    ASSERT_TRUE(Load(page, 0));
    EXPECT_EQ(4, page.findChild<QListWidget*>(QStringLiteral("listWidget"))->count());
    QStringList mainNames, extraNames;
    for (const char* n : kMainNames)
        mainNames << QLatin1String(n);
    for (const char* n : kExtraNames)
        extraNames << QLatin1String(n);
    EXPECT_EQ(mainNames, Items(Combo(page, "comboBoxResolutionMain")));
    EXPECT_EQ(extraNames, Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(Numbers(1, 25), Items(Combo(page, "comboBoxFPSMain")));

    // The lists are the configuration library's answer for the device's own record.
    const auto* record = reinterpret_cast<const ENCODE_CONFIG_INFO*>(page.record().data());
    for (int stream = 0; stream < 2; ++stream) {
        int32_t rates[SETWERK_BIT_RATES] = {};
        // Asks with the record the page holds, so both sides of the comparison start from the same
        // input.
        ASSERT_GT(Setwerk_GetCodeStreamValue(record, 0, stream, rates, 0), 0);
        const SDK_VIDEO_FORMAT f = Format(page.record(), stream);
        const QComboBox* box = Combo(page, stream == 0 ? "comboBoxBitRateMain" : "comboBoxBitRateExtra");
        EXPECT_EQ(Rates(rates), Items(box)) << "stream " << stream;
        // Constant bit rate: the first list after a load selects the device's own rate.
        ASSERT_EQ(0, f.bitControl);
        int expected = 0;  // when no value reaches the rate, the first stays selected
        // Walking down from the end leaves the lowest index whose rate reaches the device's. With
        // 256, 384, 512 and a rate of 300, index 2 matches, then 1, and 256 does not, so 1 is
        // expected.
        for (int i = box->count() - 1; i >= 0; --i)
            if (box->itemText(i).toInt() >= f.bitRate)
                expected = i;
        EXPECT_EQ(expected, box->currentIndex()) << "stream " << stream;
    }
}

TEST_F(StreamPage, EveryResolutionEntryStoresItsRowAndAsksForTheStreamsBitRates)
{
    CStreamSettings page;
    ASSERT_TRUE(Load(page, 0));
    HandRecord hand;
    ShowRecord(page, hand);
    QComboBox* main = Combo(page, "comboBoxResolutionMain");
    EXPECT_EQ(Names({"D1", "CIF", "AHD-H/1080P"}), Items(main));
    EXPECT_EQ(2, main->currentIndex());
    EXPECT_EQ(Names({"D1", "CIF", "AHD-H/1080P"}), Items(Combo(page, "comboBoxResolutionExtra")));
    // The table row behind each box position; position 2 must store 14, not 2.
    const int rows[] = {0, 3, 14};
    for (int position : {0, 1, 2}) {
        QComboBox* rates = Combo(page, "comboBoxBitRateMain");
        // Emptied first, so that entries seen later prove a new answer and are not left from the
        // previous resolution.
        rates->clear();
        main->setCurrentIndex(position);  // from 1080P: every step is a change
        // Checked without waiting: the row is stored during the index change, while the bit rates
        // follow later.
        EXPECT_EQ(rows[position], page.record().i32(ENC_CHANNEL_ENTRY + 4));
        ASSERT_TRUE(WaitUntil([&] { return rates->count() > 0; }, 10000)) << "no bit rates for row " << rows[position];
        int32_t expected[SETWERK_BIT_RATES] = {};
        Setwerk_GetCodeStreamValue(reinterpret_cast<const ENCODE_CONFIG_INFO*>(page.record().data()), 0, 0, expected, 0);
        EXPECT_EQ(Rates(expected), Items(rates));
    }
}

struct RecomputeCase {
    const char* name;
    // Budget of the single channel; 0 means no cap, leaving the total capacity as the limit.
    uint32_t cap;
    int frameStandard;
    bool otherChannel;  // a second channel with a 1080P main stream at 25
    QStringList extra;
    // Last entry expected in the extra frame rate box, not the rate the stream ends up with.
    int maxFps;
};

TEST_F(StreamPage, AMainResolutionChangeNarrowsTheExtraStreamToTheBudget)
{
    const RecomputeCase cases[] = {
        {"no cap", 0, 0, false, Names({"D1", "HD1", "CIF", "QCIF"}), 25},
        {"30 fps standard", 0, 1, false, Names({"D1", "HD1", "CIF", "QCIF"}), 30},
        // D1 at 25 leaves 250000: SVCD is the largest row within it, 2 frames of CIF.
        {"channel cap", 405504u * 25u + 250000u, 0, false, Names({"HD1", "CIF", "QCIF"}), 2},
        // Nothing is left: the extra stream keeps CIF at 25 and nothing larger.
        {"other channel", 0, 0, true, Names({"CIF", "QCIF"}), 25},
    };
    CStreamSettings page;
    ASSERT_TRUE(Load(page, 0));
    for (const RecomputeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a cap or second channel does not leak into the next one.
        HandRecord hand;
        hand.view().setU32(ENC_CHANNEL_CAP, c.cap);
        hand.view().setI32(ENC_FRAME_STANDARD, c.frameStandard);
        if (c.otherChannel) {
            // The second channel's 1080P at 25 takes 51840000 of the 54374400 total. The remaining
            // 2534400 is less than the 10137600 that D1 at 25 needs on the first channel, so
            // nothing is left for its extra stream.
            hand.view().setI32(ENC_CHANNEL_COUNT, 2);
            hand.SetFormat(1, 0, {ENC_CODEC_H264, 14, 0, 4, 25, 4096, 4}, true);
            // Video is off here, so this channel's load is its main stream.
            hand.SetFormat(1, 1, {ENC_CODEC_H264, 3, 0, 3, 25, 384, 4}, false);
        }
        ShowRecord(page, hand);
        QComboBox* extraFps = Combo(page, "comboBoxFPSExtra");
        Combo(page, "comboBoxResolutionMain")->setCurrentIndex(0);  // D1
        // Compares the whole list, since the old entries stay in the box until the recomputation
        // is applied.
        ASSERT_TRUE(WaitUntil([&] { return Items(Combo(page, "comboBoxResolutionExtra")) == c.extra; }, 10000))
            << Items(Combo(page, "comboBoxResolutionExtra")).join(',').toStdString();
        EXPECT_EQ(Numbers(1, c.maxFps), Items(extraFps));
        EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
        const SDK_VIDEO_FORMAT extra = Format(page.record(), 1);
        EXPECT_EQ(3, extra.resolution);
        // The stored 25 is lowered to a smaller limit but not raised to a larger one: a limit of 2
        // gives 2, a limit of 30 still gives 25.
        EXPECT_EQ(std::min(25, c.maxFps), extra.frameRate);
        // The flags are rewritten in both directions: row 14, set by the constructor, must be
        // cleared, and HD1 and QCIF, which it left at 0, must be set where the case lists them.
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(c.extra.contains(QLatin1String(EncodeRules::kResolutionTable[k].name)) ? 1 : 0,
                      page.record().i32(ENC_EXTRA_RES_FLAGS + 4 * k))
                << "extra flag " << k;
    }
}

TEST_F(StreamPage, MalformedRecordsAreHeldToTheirTables)
{
    struct Bad {
        const char* name;
        int channels, mainFps, extraResolution;
    };
    const Bad cases[] = {{"no channels", 0, 25, 3}, {"64 channels", 64, 25, 3},
                         {"resolution 40", 1, 25, 40}, {"huge frame rate", 1, 1 << 30, 3}};
    CStreamSettings page;
    ASSERT_TRUE(Load(page, 0));
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        HandRecord hand;
        // Each case spoils one value and keeps the other two sound, so a failure points at that
        // value.
        hand.view().setI32(ENC_CHANNEL_COUNT, b.channels);
        hand.view().setI32(ENC_MAX_MAIN_FPS, b.mainFps);
        hand.SetFormat(0, 1, {ENC_CODEC_H264, b.extraResolution, 0, 3, 25, 384, 4}, true);
        ShowRecord(page, hand);
        // Without a limit, a frame rate of 1 << 30 would ask for over a billion entries.
        EXPECT_LE(Combo(page, "comboBoxFPSMain")->count(), CStreamSettings::kFrameRateLimit);
        // Sends the malformed record through the recomputation as well, not just through the first
        // display.
        Combo(page, "comboBoxResolutionMain")->setCurrentIndex(0);
        // Whatever the library answers for such a record, the page stays usable.
        QTest::qWait(300);
        EXPECT_TRUE(page.isLoaded());
        EXPECT_GE(Format(page.record(), 1).frameRate, 0);
    }
}

TEST_F(StreamPage, VariableBitRateEnablesQualityAndAsksAgain)
{
    CStreamSettings page;
    page.show();
    ASSERT_TRUE(Load(page, 0));
    QComboBox* rates = Combo(page, "comboBoxBitRateMain");
    rates->clear();
    Combo(page, "comboBoxStreamCtrlMain")->setCurrentIndex(1);
    // The box is disabled at once, yet the answer must still fill it, as the wait at the end
    // checks.
    EXPECT_FALSE(rates->isEnabled());
    EXPECT_TRUE(Combo(page, "comboBoxQualityMain")->isEnabled());
    EXPECT_EQ(1, Format(page.record(), 0).bitControl);
    EXPECT_TRUE(WaitUntil([&] { return rates->count() > 0; }, 10000));
}

TEST_F(StreamPage, ASaveIsWhatTheDeviceKeepsAndAnswersNext)
{
    {
        CStreamSettings page;
        page.show();
        ASSERT_TRUE(Load(page, 0));
        // The frame rate first: the resolution's query then asks for CIF at 12.
        QComboBox* rates = Combo(page, "comboBoxBitRateMain");
        // The list starts at 1, so index 11 is 12 fps.
        Combo(page, "comboBoxFPSMain")->setCurrentIndex(11);  // 12
        Combo(page, "comboBoxResolutionMain")->setCurrentIndex(1);  // CIF
        int32_t expected[SETWERK_BIT_RATES] = {};
        Setwerk_GetCodeStreamValue(reinterpret_cast<const ENCODE_CONFIG_INFO*>(page.record().data()), 0, 0,
                                   expected, 0);
        // A non-empty list would not do as the condition: the rates of the former resolution may
        // still be showing.
        ASSERT_TRUE(WaitUntil([&] { return Items(rates) == Rates(expected); }, 10000));
        rates->setCurrentIndex(rates->count() - 1);
        const int rate = rates->currentText().toInt();
        Combo(page, "comboBoxIFrameInterExtra")->setCurrentIndex(5);  // 7
        page.findChild<QCheckBox*>(QStringLiteral("checkBoxAudioMain"))->setChecked(true);
        page.findChild<QCheckBox*>(QStringLiteral("checkBoxVideoExtra"))->setChecked(false);
        ClearToast();
        QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("toolButtonOk")), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return Toast() == QLatin1String("Success"); }, 10000)) << Toast().toStdString();
        const RecordView r = page.record();
        // Byte offsets within a stream's block: 20 holds the bit rate, 24 the I-frame interval, 40
        // the video flag and 41 the audio flag. Adding ENC_STREAM_BLOCK_BYTES moves to the extra
        // stream.
        EXPECT_EQ(rate, r.i32(ENC_CHANNEL_ENTRY + 20));
        EXPECT_EQ(7, r.i32(ENC_CHANNEL_ENTRY + ENC_STREAM_BLOCK_BYTES + 24));
        EXPECT_EQ(1, r.u8(ENC_CHANNEL_ENTRY + 41));
        EXPECT_EQ(0, r.u8(ENC_CHANNEL_ENTRY + ENC_STREAM_BLOCK_BYTES + 40));
        EXPECT_EQ(0, r.u8(ENC_CHANNEL_ENTRY + ENC_STREAM_BLOCK_BYTES + 41));
    }
    // A fresh page reads back what the device kept.
    CStreamSettings page;
    ASSERT_TRUE(Load(page, 0));
    const SDK_VIDEO_FORMAT main = Format(page.record(), 0);
    EXPECT_EQ(3, main.resolution);
    EXPECT_EQ(12, main.frameRate);
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionMain")->currentText());
    EXPECT_EQ(QStringLiteral("12"), Combo(page, "comboBoxFPSMain")->currentText());
    EXPECT_EQ(7, page.record().i32(ENC_CHANNEL_ENTRY + ENC_STREAM_BLOCK_BYTES + 24));
    // Holds because the saved rate was picked from the offered list; a rate between two entries
    // would show as the next higher one.
    EXPECT_EQ(QString::number(main.bitRate), Combo(page, "comboBoxBitRateMain")->currentText());
}

TEST_F(StreamPage, ARestartAnswerOffersTheRestartAndNoLeavesTheDeviceRunning)
{
    CStreamSettings page;
    page.show();
    ASSERT_TRUE(Load(page, 0));
    QString asked;
    // Armed before the call below, because the message box holds that call until it is answered;
    // the timer fires inside the box's own event loop.
    QTimer::singleShot(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
    });
    // -100 is the result that makes the page offer a restart instead of reporting a plain outcome.
    page.onResponseSetConfig(page.device(), 0, CStreamSettings::kEncodeConfigType, -100);
    EXPECT_TRUE(asked.startsWith(QLatin1String("Configuring the device you need to set up after the restart")));
    QTest::qWait(1500);
    EXPECT_TRUE(LoggedIn(0)) << "No restarts nothing";
}

TEST_F(StreamPage, UnsuitableDevicesAreRefusedEachWithItsToast)
{
    struct Refusal {
        int wnd;
        const char* toast;
    };
    const Refusal refusals[] = {
        {1, "Onvif device is not support Channel Config!"},
        {2, "NVR device is not support Channel Config!"},
        {3, "The Device is not Online!"},
    };
    CStreamSettings page;
    page.show();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.toast);
        // Cleared for each device, so an earlier refusal cannot pass for this one.
        ClearToast();
        page.setCurrentChannel(r.wnd, true);
        EXPECT_EQ(QLatin1String(r.toast), Toast());
        EXPECT_FALSE(Combo(page, "comboBoxResolutionMain")->isEnabled());
        EXPECT_FALSE(Combo(page, "comboBoxBitRateExtra")->isEnabled());
        EXPECT_FALSE(page.findChild<QToolButton*>(QStringLiteral("toolButtonOk"))->isEnabled());
        EXPECT_FALSE(page.isLoaded());
    }
}

TEST_F(StreamPage, ShowsReloadOnlyAfterAChannelWasSetWithoutKeep)
{
    CStreamSettings page;
    auto* list = page.findChild<QListWidget*>(QStringLiteral("listWidget"));
    page.show();
    EXPECT_EQ(0, list->count()) << "no channel set yet";
    EXPECT_TRUE(Combo(page, "comboBoxResolutionMain")->isEnabled());
    // Nothing is loaded by this call alone; hiding and showing the page again is what fills the
    // list and starts the load.
    page.setCurrentChannel(0, false);
    page.hide();
    page.show();
    EXPECT_EQ(4, list->count());
    ASSERT_TRUE(WaitUntil([&] { return page.isLoaded(); }, 15000));
    page.setCurrentChannel(7, true);  // beyond the last device: nothing loads
    EXPECT_EQ(-1, list->currentRow());
}

}  // namespace
