// The encode pages without a device: the media page's load, edits, bit-rate
// lists, profile rules and the encoding-power rules of its sub stream, the
// shared rules as tables, and the snapshot page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "EncodeRecords.h"
#include "EncodeRules.h"

using namespace encode_test;

namespace {

// An arbitrary device id. The tests only need each page to be bound to the same one before it is
// filled.
constexpr int32_t kDevice = 11;

// The lookup goes by a string, so renaming a control in the page is not caught when these tests
// compile, only when they run.
QComboBox* Combo(QWidget& page, const char* name) { return Child<QComboBox>(page, name); }

// Offsets of a field in the two stream blocks of channel 0, stream 1 for the sub stream and stream
// 0 for the main one. `field` is a byte offset inside the block, so it can be an EncodeRules
// constant or a plain number such as 20.
int SubAt(int field) { return ENC_STREAM_BLOCK(0, 1) + field; }
int MainAt(int field) { return ENC_STREAM_BLOCK(0, 0) + field; }

// The page filled from `record` and given the two qualified-rate answers of a read.
void Load(CEncodeMediaConfig& page, const QByteArray& record, const QVector<int>& rates = {256, 384, 512, 1024})
{
    // The record goes in before the answers, because the preselection of a CBR stream depends on
    // the rate stored in it.
    page.applyRecord(record.constData(), record.size());
    // The third rate doubles as the qualified one: the default list gives 512, and {384, 512,
    // 1024} gives 1024. With fewer than three rates `value(2)` yields 0 instead of reading past
    // the end.
    QByteArray answer = RateAnswer(rates, rates.value(2));
    page.onUpdateQualifiedRate(0, answer.data());
    page.onUpdateQualifiedRate(1, answer.data());
}

// A rate that is zero or negative ends the list, even when valid rates follow: {256, 512, -3,
// 1024} offers only 256 and 512. The preselection takes the first rate at or above the target, so
// 500 picks 512. It falls back to the first entry when no offered rate reaches the target: with
// seven rates and a target of 650, the 700 is cut off and 100 is selected.
TEST(EncodeRules, BitRateListsTakeAtMostSixRatesAndPreselectTheFirstThatReachesTheTarget)
{
    const struct {
        QVector<int> rates;
        int target;
        QStringList items;
        int current;
    } cases[] = {
        {{0, 512, 1024}, 512, {}, -1},
        {{100, 200, 300, 400, 500, 600, 700}, 650, {"100", "200", "300", "400", "500", "600"}, 0},
        {{256, 512, 1024}, 0, {"256", "512", "1024"}, 0},
        {{256, 512, 1024}, 5000, {"256", "512", "1024"}, 0},
        {{256, 512, 1024}, 500, {"256", "512", "1024"}, 1},
        {{256, 512, -3, 1024}, 1024, {"256", "512"}, 0},
    };
    // One box serves all the cases, so each filling must also drop the entries and the selection
    // of the case before.
    QComboBox list;
    for (const auto& c : cases) {
        const QByteArray answer = RateAnswer(c.rates);
        EncodeRules::fillBitRateList(&list, EncodeRules::bitRates(answer.constData()), c.target);
        EXPECT_EQ(c.items, Items(&list)) << c.target;
        EXPECT_EQ(c.current, list.currentIndex()) << c.target;
    }
    EncodeRules::fillBitRateList(nullptr, {1}, 0);  // no list: nothing happens
}

TEST(EncodeRules, FittingToThePowerGivesTheLargestResolutionAndTheFrameRateItsCostAllows)
{
    // The resolution and the frame rate are derived separately. The resolution is the costliest
    // whose single picture fits the budget; the frame rate is the budget divided by the picture
    // cost of the resolution passed in, held to the cap. With 210,000 and CIF (101,376 a picture)
    // that gives 2 pictures a second, and HD1 at 202,752 as the resolution. A budget of zero or
    // less leaves both values alone, while a positive one too small for a picture of the incoming
    // resolution sets both to -1.
    const struct {
        int resolution, fps;
        int32_t budget;
        int cap;
        int wantResolution, wantFps;
    } cases[] = {
        {kCif, 10, 10000000, 25, 24, 25},  // 98 pictures capped at 25; "4K" the costliest within the budget
        {kCif, 10, 10000000, 30, 24, 30},
        {kCif, 10, 100000, 25, -1, -1},    // not even one CIF picture
        {kCif, 10, 0, 25, kCif, 10},       // no budget: nothing changes
        {kCif, 10, -5, 25, kCif, 10},
        {kCif, 3, 210000, 25, kHd1, 2},    // equal costs: the first entry of the largest cost (HD1, not BCIF)
        {26, 4, 1000000, 25, 11, 25},      // an entry of cost 0 bounds no frame rate
        {40, 4, 1000000, 25, 11, 25},      // an index outside the table costs nothing
    };
    for (const auto& c : cases) {
        // The function changes both values in place, so each case works on copies and the failure
        // text can still name the starting resolution.
        int resolution = c.resolution, fps = c.fps;
        EncodeRules::fitResolutionToPower(&resolution, &fps, c.budget, c.cap);
        EXPECT_EQ(c.wantResolution, resolution) << c.budget << " from " << c.resolution;
        EXPECT_EQ(c.wantFps, fps) << c.budget << " from " << c.resolution;
    }
}

TEST(EncodeMediaPage, TheLoadShowsWhatTheDeviceOffersAndSelectsTheStoredValues)
{
    ScopedBinding bound(kDevice, 0);
    QByteArray r = FourChannelRecord();
    // The boxes checked below count from different starts: quality 5 is position 4, frame rate 7
    // is position 6, and the I-frame interval 12 is position 10 because that list begins at 2.
    PutFormat(r, 0, 0, k720p, 30, 5, 2048, 1, 12);  // frame rate above the limit, VBR
    PutFormat(r, 0, 1, 9, 7, 2, 256, 0, 2, true, true);  // ND1: no sub resolution the device offers
    PutInt(r, MainAt(EncodeRules::kCompression), 3);      // MPEG1: no codec of the device
    CEncodeMediaConfig page;
    Load(page, r);
    EXPECT_EQ(QStringList({"H.264", "H.265"}), Items(Combo(page, "comboBoxCompressionMain")));
    EXPECT_EQ(-1, Combo(page, "comboBoxCompressionMain")->currentIndex()) << "an unknown codec shows none";
    EXPECT_EQ(QStringList({"D1", "CIF", "AHD-M/720P", "AHD-H/1080P"}), Items(Combo(page, "comboBoxResolutionMain")));
    EXPECT_EQ(2, Combo(page, "comboBoxResolutionMain")->currentIndex());
    EXPECT_EQ(QStringList({"D1", "HD1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(-1, Combo(page, "comboBoxResolutionExtra")->currentIndex()) << "an unknown resolution shows none";
    EXPECT_EQ(25, Combo(page, "comboBoxFPSMain")->count());
    EXPECT_EQ(24, Combo(page, "comboBoxFPSMain")->currentIndex()) << "a frame rate above the limit shows the limit";
    EXPECT_EQ(6, Combo(page, "comboBoxFPSExtra")->currentIndex());
    EXPECT_EQ(4, Combo(page, "comboBoxQualityMain")->currentIndex());
    EXPECT_EQ(1, Combo(page, "comboBoxStreamCtrlMain")->currentIndex());
    EXPECT_TRUE(Combo(page, "comboBoxQualityMain")->isEnabled()) << "VBR: quality, not bit rate";
    EXPECT_FALSE(Combo(page, "comboBoxBitRateMain")->isEnabled());
    EXPECT_FALSE(Combo(page, "comboBoxQualityExtra")->isEnabled()) << "CBR: bit rate, not quality";
    EXPECT_EQ(10, Combo(page, "comboBoxIFrameInterMain")->currentIndex());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxAudioExtra")->isChecked());
    EXPECT_EQ(QStringList({"baseline", "main profile", "high profile"}), Items(Combo(page, "comboBoxStaticEncodeMain")));
    EXPECT_EQ(2, Combo(page, "comboBoxStaticEncodeMain")->currentIndex());
    EXPECT_FALSE(Combo(page, "comboBoxStaticEncodeMain")->isHidden());
    // The first answers preselect a CBR stream's stored rate and a VBR stream's qualified rate.
    EXPECT_EQ(QStringLiteral("512"), Combo(page, "comboBoxBitRateMain")->currentText());
    EXPECT_EQ(QStringLiteral("256"), Combo(page, "comboBoxBitRateExtra")->currentText());

    // What a box shows and what a save writes are separate. The main frame rate box shows 25, yet
    // the stored 30 goes back, since only an edit by the operator replaces a stored value.
    const SaveResult saved = SaveAgainst(page, r);
    ASSERT_TRUE(saved.sent);
    EXPECT_EQ(37, saved.type);
    EXPECT_EQ(3, Int32At(saved.record, MainAt(EncodeRules::kCompression))) << "kept until the operator picks one";
    EXPECT_EQ(9, Int32At(saved.record, SubAt(EncodeRules::kResolution))) << "kept until the operator picks one";
    EXPECT_EQ(30, Int32At(saved.record, MainAt(EncodeRules::kFrameRate)));
    EXPECT_EQ(2048, Int32At(saved.record, MainAt(EncodeRules::kBitRate))) << "a rate the list lacks stays as read";
    // Moving from no selection to the first entry counts as a change, so the codec is written. The
    // rate 256 is one the list offers; setting a text that is missing from a non-editable box
    // would select nothing.
    Combo(page, "comboBoxCompressionMain")->setCurrentIndex(0);
    Combo(page, "comboBoxBitRateMain")->setCurrentText(QStringLiteral("256"));
    const SaveResult picked = SaveAgainst(page, r);
    EXPECT_EQ(ENC_CODEC_H264, Int32At(picked.record, MainAt(EncodeRules::kCompression))) << "the codec picked";
    EXPECT_EQ(256, Int32At(picked.record, MainAt(EncodeRules::kBitRate))) << "the rate picked";
}

TEST(EncodeMediaPage, AnUntouchedSaveWritesBackWhatItReadAndLeavesEveryOtherByte)
{
    ScopedBinding bound(kDevice, 0);
    QByteArray r = FourChannelRecord(99);
    CEncodeMediaConfig page;
    // Both stored rates, 1024 for the main stream and 384 for the sub stream, are in this list, so
    // the boxes can show them exactly.
    Load(page, r, {384, 512, 1024});
    const SaveResult saved = SaveAgainst(page, r);
    ASSERT_TRUE(saved.sent);
    // Only the main rate moves: the lists offer 384, 512, 1024 and the stored 1024 stays.
    EXPECT_TRUE(saved.changed.isEmpty()) << saved.changed.size() << " bytes, first at " << saved.changed.value(0);

    // Without rates the lists are empty and both streams keep the rates read.
    CEncodeMediaConfig bare;
    const SaveResult empty = SaveUntouched(bare, r);
    ASSERT_TRUE(empty.sent);
    EXPECT_EQ(Int32At(r, MainAt(EncodeRules::kBitRate)), Int32At(empty.record, MainAt(EncodeRules::kBitRate)));
    EXPECT_EQ(Int32At(r, SubAt(EncodeRules::kBitRate)), Int32At(empty.record, SubAt(EncodeRules::kBitRate)));
    // Bytes 20 to 23 of a stream block hold its bit rate. A difference anywhere else fails here,
    // and the two checks above already require the rates themselves to be equal.
    for (int offset : empty.changed)
        EXPECT_TRUE((offset >= MainAt(20) && offset < MainAt(24)) || (offset >= SubAt(20) && offset < SubAt(24)))
            << offset;
}

// With per-channel profiles, a choice writes two ints of the channel's entry, the profile and its
// code: "main profile" turns 3 and 40 into 2 and 41. Otherwise only the device-wide index is
// written, and the channel entry stays as it was.
TEST(EncodeMediaPage, TheProfileIsWrittenWhereItsModeKeepsIt)
{
    ScopedBinding bound(kDevice, 0);
    const int entry = ENC_PROFILE_ENTRY;
    // Mask bits 0, 1 and 2 stand for baseline, main and high profile. The device index is a
    // position in the list offered, not a profile number: with mask 5, choosing "high profile"
    // stores 1, because main profile is not in the list. Masks outside 1 to 7 offer nothing, which
    // is why -1 gives an empty list although its low three bits are set.
    const struct {
        bool perChannel;
        int mask, index;
        QStringList items;
        int choose;
        int wantEntry, wantCode, wantIndex;  // -2: untouched
    } cases[] = {
        {true, 7, 2, {"baseline", "main profile", "high profile"}, 1, 2, 41, -2},
        {false, 6, 1, {"main profile", "high profile"}, 1, -2, -2, 1},
        {false, 5, 0, {"baseline", "high profile"}, 1, -2, -2, 1},
        {false, 4, 3, {"high profile"}, 0, -2, -2, -2},  // the one profile shown; untouched, the index stays
        {false, 0, 1, {}, -1, -2, -2, -2},
        {false, 8, 1, {}, -1, -2, -2, -2},
        {false, -1, 1, {}, -1, -2, -2, -2},
    };
    for (const auto& c : cases) {
        QByteArray r = FourChannelRecord();
        r[ENC_PROFILE_PER_CHANNEL] = c.perChannel ? 1 : 0;
        PutInt(r, ENC_DEVICE_PROFILE_MASK, c.mask);
        PutInt(r, ENC_DEVICE_PROFILE_INDEX, c.index);
        CEncodeMediaConfig page;
        Load(page, r);
        QComboBox* profile = Combo(page, "comboBoxStaticEncodeMain");
        EXPECT_EQ(c.items, Items(profile)) << c.mask;
        // The box and its label are hidden together when there is no profile to offer.
        EXPECT_EQ(c.items.isEmpty(), profile->isHidden()) << c.mask;
        EXPECT_EQ(c.items.isEmpty(), Child<QLabel>(page, "labelStaticEncode")->isHidden()) << c.mask;
        if (c.choose >= 0)
            profile->setCurrentIndex(c.choose);
        const SaveResult saved = SaveAgainst(page, r);
        // The comparison with the record as read for -2 shows that a choice made in one mode does
        // not leak into the fields of the other.
        EXPECT_EQ(c.wantEntry == -2 ? Int32At(r, entry) : c.wantEntry, Int32At(saved.record, entry)) << c.mask;
        EXPECT_EQ(c.wantCode == -2 ? Int32At(r, entry + 4) : c.wantCode, Int32At(saved.record, entry + 4)) << c.mask;
        EXPECT_EQ(c.wantIndex == -2 ? Int32At(r, ENC_DEVICE_PROFILE_INDEX) : c.wantIndex,
                  Int32At(saved.record, ENC_DEVICE_PROFILE_INDEX))
            << c.mask;
    }
}

// Two signals carry the questions. Quality, resolution and stream control edits use the one
// without a previous format; frame rate edits use the one that also passes the stream's block as
// it was before the edits. In both, stream 0 is main and 1 is sub.
TEST(EncodeMediaPage, EditsWriteTheRecordAndAskForTheBitRatesOfTheirStream)
{
    ScopedBinding bound(kDevice, 0);
    const QByteArray r = FourChannelRecord();
    CEncodeMediaConfig page;
    struct Question {
        char* record;
        int channel;
        char* previous;
        int stream;
    };
    // The handlers only note the arguments and leave the answer pointer alone, so no new rates
    // arrive and the counts reflect the edits alone.
    QVector<Question> asked, byFrame;
    QObject::connect(&page, &CEncodeMediaConfig::getCodeStearmValue,
                     [&](char* rec, int ch, int stream, int*) { asked.append({rec, ch, nullptr, stream}); });
    QObject::connect(&page, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged,
                     [&](char* rec, int ch, char* previous, int stream, int*) {
                         byFrame.append({rec, ch, previous, stream});
                     });
    // Before the record arrived, edits change nothing and ask nothing.
    Combo(page, "comboBoxQualityMain")->setCurrentIndex(1);
    Combo(page, "comboBoxStreamCtrlExtra")->setCurrentIndex(1);
    EXPECT_EQ(0, asked.count());

    Load(page, r);
    char* record = page.record().data();
    Combo(page, "comboBoxQualityExtra")->setCurrentIndex(5);
    ASSERT_EQ(1, asked.count());
    EXPECT_EQ(record, asked[0].record) << "the page's own record";
    EXPECT_EQ(0, asked[0].channel);
    EXPECT_EQ(1, asked[0].stream);
    EXPECT_EQ(6, page.record().i32(SubAt(EncodeRules::kQuality)));

    // Position 3 of the sub list is QCIF, whose stored value is 4. The record takes the device's
    // resolution number, not the position in the list.
    Combo(page, "comboBoxResolutionExtra")->setCurrentIndex(3);
    EXPECT_EQ(kQcif, page.record().i32(SubAt(EncodeRules::kResolution)));
    Combo(page, "comboBoxStreamCtrlMain")->setCurrentIndex(1);
    EXPECT_EQ(1, page.record().i32(MainAt(EncodeRules::kBitControl)));
    EXPECT_TRUE(Combo(page, "comboBoxQualityMain")->isEnabled());
    // One question for each of the three edits so far: sub quality, sub resolution and main stream
    // control. The last concerns the main stream, hence stream 0.
    EXPECT_EQ(3, asked.count());
    EXPECT_EQ(0, asked[2].stream);

    Combo(page, "comboBoxFPSExtra")->setCurrentIndex(14);
    ASSERT_EQ(1, byFrame.count());
    EXPECT_EQ(15, page.record().i32(SubAt(EncodeRules::kFrameRate)));
    char* previous = byFrame[0].previous;
    EXPECT_EQ(1, byFrame[0].stream);
    // The saved block holds the main stream first and the sub stream ENC_STREAM_BLOCK_BYTES later,
    // so the pointer tells which stream the question is about.
    EXPECT_EQ(page.savedChannelBlock().constData() + ENC_STREAM_BLOCK_BYTES, previous) << "the sub block as loaded";
    // Quality and resolution of the sub stream have been edited by now, yet the previous block
    // still equals the loaded record. Edits reach the page's record but not the saved block.
    EXPECT_EQ(0, std::memcmp(previous, r.constData() + ENC_STREAM_BLOCK(0, 1), ENC_STREAM_BLOCK_BYTES));
    Combo(page, "comboBoxFPSMain")->setCurrentIndex(9);
    ASSERT_EQ(2, byFrame.count());
    EXPECT_EQ(page.savedChannelBlock().constData(), byFrame[1].previous);
    EXPECT_EQ(0, byFrame[1].stream);
    // A save takes the edited block as the new previous format.
    ASSERT_TRUE(SaveAgainst(page, r).sent);
    // The saved block moves forward only with a save. The next frame rate question would therefore
    // compare against 15 and not against the 25 first loaded.
    EXPECT_EQ(15, Int32At(page.savedChannelBlock(), ENC_STREAM_BLOCK_BYTES + EncodeRules::kFrameRate));
}

// Switching video off by hand unchecks and disables the audio box but remembers its state for when
// video comes back. Loading a record differs: there the stored audio state stays visible even
// though the box is disabled.
TEST(EncodeMediaPage, SwitchingTheSubVideoOffAndOnRestoresItsAudioBox)
{
    ScopedBinding bound(kDevice, 0);
    QByteArray r = FourChannelRecord();
    PutFormat(r, 0, 1, kCif, 25, 3, 384, 0, 2, true, true);
    CEncodeMediaConfig page;
    Load(page, r);
    auto* video = Child<QCheckBox>(page, "checkBoxVideoExtra");
    auto* audio = Child<QCheckBox>(page, "checkBoxAudioExtra");
    video->setChecked(false);
    EXPECT_FALSE(audio->isChecked());
    EXPECT_FALSE(audio->isEnabled());
    video->setChecked(true);
    EXPECT_TRUE(audio->isChecked());
    EXPECT_TRUE(audio->isEnabled());

    // A record whose sub video is off shows its audio state, disabled.
    PutFormat(r, 0, 1, kCif, 25, 3, 384, 0, 2, false, true);
    Load(page, r);
    EXPECT_TRUE(audio->isChecked());
    EXPECT_FALSE(audio->isEnabled());
}

// The power rules on a four-channel record: channels 1-3 use their streams,
// channel 0 changes its main resolution; the next bit-rate answer limits its sub stream.
class SubStreamPower : public ::testing::Test {
protected:
    // The sub stream starts at D1 and 25 pictures a second, costing 10,137,600, which is heavy
    // enough for the limits below to bite.
    void SetUp() override
    {
        record = FourChannelRecord();
        PutFormat(record, 0, 1, kD1, 25);
    }
    // Positions in the main list are 0 for D1, 1 for CIF, 2 for 720P and 3 for 1080P. The load
    // puts the main stream back on D1, so a position from 1 to 3 is a real change even when the
    // test asks for the same one twice; position 0 would emit no signal. The edit must come before
    // the answer, as it is the answer that sets off the limiting.
    void ChangeMainTo(int position)
    {
        Load(page, record);
        Combo(page, "comboBoxResolutionMain")->setCurrentIndex(position);
        QByteArray answer = RateAnswer({512, 1024});
        page.onUpdateEncodeBitRateValue(0, answer.data(), 512);
    }
    int Sub(int field) { return page.record().i32(SubAt(field)); }
    // Members are built in this order and destroyed in reverse, so the binding exists before the
    // page and outlives it. Keep it above the page.
    ScopedBinding bound{kDevice, 0};
    QByteArray record;
    CEncodeMediaConfig page;
};

// Channels 1 to 3 use 12,672,000 each, main D1 and sub CIF at 25. Of 100,000,000 that leaves
// 61,984,000, and after the 1080P main stream 10,144,000: just enough for D1 at 25, which costs
// 10,137,600. The cap leaves less, so it decides in the first half.
TEST_F(SubStreamPower, AChannelCapLowerThanTheFreePowerLimitsTheSubStream)
{
    PutInt(record, ENC_TOTAL_CAPACITY, 100000000);
    PutInt(record, ENC_CHANNEL_CAP, 55000000);
    ChangeMainTo(3);  // 1080P at 25: 51,840,000 of the cap, 3,160,000 left
    EXPECT_EQ(k1080p, page.record().i32(MainAt(EncodeRules::kResolution)));
    EXPECT_EQ(QStringList({"D1", "HD1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(QStringLiteral("D1"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(7, Combo(page, "comboBoxFPSExtra")->count()) << "3,160,000 / 405,504";
    EXPECT_EQ(kD1, Sub(EncodeRules::kResolution));
    EXPECT_EQ(7, Sub(EncodeRules::kFrameRate));
    EXPECT_EQ(4, Sub(EncodeRules::kQuality));
    EXPECT_EQ(8, Sub(EncodeRules::kIFrameInterval));
    // Limiting the sub stream works on the lists and the stream's own format. The flags saying
    // what the device can do must stay as loaded.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(k == kD1 || k == kHd1 || k == kCif || k == kQcif, page.record().i32(ENC_EXTRA_RES_FLAGS + 4 * k)) << k;

    // Without the cap the same device carries the sub stream at 25.
    PutInt(record, ENC_CHANNEL_CAP, 0);
    ChangeMainTo(3);
    EXPECT_EQ(25, Combo(page, "comboBoxFPSExtra")->count());
    EXPECT_EQ(25, Sub(EncodeRules::kFrameRate));
}

// Channels 1 to 3 use 3,168,000 each, leaving 2,496,000, less than the 2,534,400 of the main CIF
// stream. The sub loads in the share are three QCIF streams at 633,600 each plus this channel's
// own CIF at 2,534,400, together 4,435,200.
TEST_F(SubStreamPower, AnEvenShareHoldsTheSubStreamToAQuarterOfWhatTheSubLoadsLeave)
{
    PutInt(record, ENC_TOTAL_CAPACITY, 12000000);
    PutInt(record, ENC_SHARE_FLAG, 1);
    record[ENC_ALL_EXTRAS_FLAG] = 1;
    for (int ch = 1; ch < 4; ++ch) {
        PutFormat(record, ch, 0, kCif, 25);
        PutFormat(record, ch, 1, kQcif, 25);
    }
    // Main CIF: the device allows sub CIF and QCIF beside it, so the D1 sub
    // stream drops to CIF; the free power is less than the main stream
    // (it wraps), so the share decides: (12,000,000 - 4,435,200) / 4.
    ChangeMainTo(1);
    EXPECT_EQ(kCif, Sub(EncodeRules::kResolution));
    EXPECT_EQ(QStringList({"CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(18, Combo(page, "comboBoxFPSExtra")->count()) << "1,891,200 / 101,376";
    EXPECT_EQ(18, Sub(EncodeRules::kFrameRate));
    EXPECT_EQ(QStringLiteral("18"), Combo(page, "comboBoxFPSExtra")->currentText());
}

// The codec box is the one sub control checked here that stays visible. The hidden state belongs
// to the widgets and not to the record, so loading does not reset it; a main resolution change
// followed by a rate answer, on a record with sub video on, does.
TEST_F(SubStreamPower, ASubStreamWithoutVideoHidesItsControlsAndOnlyAReevaluationShowsThemAgain)
{
    PutFormat(record, 0, 1, kD1, 25, 3, 384, 0, 2, false, false);
    ChangeMainTo(3);
    for (const char* name : {"checkBoxVideoExtra", "checkBoxAudioExtra", "comboBoxBitRateExtra", "comboBoxFPSExtra",
                             "comboBoxIFrameInterExtra", "comboBoxQualityExtra", "comboBoxResolutionExtra",
                             "comboBoxStreamCtrlExtra"})
        EXPECT_TRUE(page.findChild<QWidget*>(QLatin1String(name))->isHidden()) << name;
    EXPECT_FALSE(Combo(page, "comboBoxCompressionExtra")->isHidden());
    Load(page, record);
    EXPECT_TRUE(Combo(page, "comboBoxFPSExtra")->isHidden()) << "a load does not show them again";
    PutFormat(record, 0, 1, kD1, 25);
    ChangeMainTo(2);
    EXPECT_FALSE(Combo(page, "comboBoxFPSExtra")->isHidden());
}

TEST_F(SubStreamPower, WhenTheCurrentSubResolutionDoesNotFitTheLargestThatDoesIsTaken)
{
    PutInt(record, ENC_TOTAL_CAPACITY, 100000000);
    PutInt(record, ENC_CHANNEL_CAP, 52000000);
    // D1 needs 405,504 and HD1 202,752 for one picture, so both leave the list. CIF at 101,376
    // fits once into 160,000, which gives the frame rate of 1.
    ChangeMainTo(3);  // 160,000 left: no D1 picture, one CIF picture a second
    EXPECT_EQ(QStringList({"CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(QStringLiteral("CIF"), Combo(page, "comboBoxResolutionExtra")->currentText());
    EXPECT_EQ(kCif, Sub(EncodeRules::kResolution));
    EXPECT_EQ(1, Sub(EncodeRules::kFrameRate));

    // Nothing fits at all: the choices stay as they are.
    PutInt(record, ENC_CHANNEL_CAP, 51850000);
    ChangeMainTo(3);
    EXPECT_EQ(QStringList({"D1", "HD1", "CIF", "QCIF"}), Items(Combo(page, "comboBoxResolutionExtra")));
    EXPECT_EQ(kD1, Sub(EncodeRules::kResolution));
}

TEST_F(SubStreamPower, OutOfRangeCountsAndChannelsStayInsideTheRecord)
{
    // The record has room for 32 channels, so a count of 1000 must not lead to reads past it.
    // Channels after the fourth hold pattern bytes, so only a lower bound is checked here.
    PutInt(record, ENC_CHANNEL_COUNT, 1000);
    PutInt(record, ENC_SHARE_FLAG, 1);
    ChangeMainTo(3);
    EXPECT_GE(Combo(page, "comboBoxFPSExtra")->count(), 1);
    PutInt(record, ENC_CHANNEL_COUNT, 0);
    ChangeMainTo(2);  // no channels: no share to divide
    EXPECT_EQ(25, Combo(page, "comboBoxFPSExtra")->count());

    // The second page is built after this binding, so it belongs to channel 40 while the fixture's
    // page keeps channel 0.
    ScopedBinding far(kDevice, 40);
    CEncodeMediaConfig other;
    const SaveResult saved = SaveUntouched(other, record);
    EXPECT_TRUE(saved.changed.isEmpty()) << "a channel beyond the record's 32 writes nothing";
}

// ---- The snapshot page ------------------------------------------------------------------------

QByteArray SnapshotRecord(int resolution, int quality, int interval, uint32_t maskA, uint32_t maskB, int standard = 0)
{
    QByteArray r = PatternRecord(kSize, 3);
    PutFormat(r, 0, 0, resolution, interval, quality);
    PutInt(r, ENC_SNAPSHOT_MASK_A, int32_t(maskA));
    PutInt(r, ENC_SNAPSHOT_MASK_B, int32_t(maskB));
    PutInt(r, ENC_FRAME_STANDARD, standard);
    return r;
}

TEST(EncodeSnapshotPage, OffersTheMaskedResolutionsThatCostNoMoreThanTheStoredOne)
{
    ScopedBinding bound(kDevice, 0, 3);
    CEncodeSnapShotConfig page;
    // Mask B counts only when mask A is 0: with A at 0x18 (bits 3 and 4, CIF and QCIF) the full
    // mask B adds nothing. The stored resolution sets the cost limit, so CIF at 101,376 admits
    // QVGA at 76,800 but not HD1. Stored value 25 sets no limit, and both masked entries appear.
    // Standard 1 changes the heights in the labels, such as 240 instead of 288.
    const struct {
        int resolution;
        uint32_t maskA, maskB;
        int standard;
        QStringList items;
        int current;
    } cases[] = {
        {kCif, 0x7FFFF, 0, 0, {"CIF(352x288)", "QCIF(176x144)", "QVGA(320x240)", "QQVGA(160x128)", "ND1(240*192)"}, 0},
        {kCif, 0, 0x18, 0, {"CIF(352x288)", "QCIF(176x144)"}, 0},
        {kCif, 0x18, 0x7FFFF, 1, {"CIF(352x240)", "QCIF(176x120)"}, 0},
        {kQcif, 0x7FFFF, 0, 0, {"QCIF(176x144)", "QQVGA(160x128)"}, 0},
        {kCif, 0, 0, 0, {}, -1},
        // A resolution outside the table: the list offers none of it.
        {25, 0x30000, 0, 0, {"2.5M(2048*1287)", "3M(2048*1536)"}, -1},
    };
    for (const auto& c : cases) {
        const QByteArray r = SnapshotRecord(c.resolution, 4, 1, c.maskA, c.maskB, c.standard);
        // The same page takes every record in turn, so its list must be rebuilt for each one.
        const SaveResult saved = SaveUntouched(page, r);
        QComboBox* list = Combo(page, "comboBoxResolution");
        EXPECT_EQ(c.items, Items(list)) << c.resolution << " " << c.maskA;
        EXPECT_EQ(c.current, list->currentIndex());
        ASSERT_TRUE(saved.sent);
        // Untouched, the device's resolution goes back whatever the list offers.
        const int want = c.resolution;
        EXPECT_EQ(want, Int32At(saved.record, ENC_STREAM_BLOCK(0, 0) + EncodeRules::kResolution));
    }
}

TEST(EncodeSnapshotPage, TheIntervalListFollowsTheDeviceType)
{
    // A negative interval is shown without its sign and saved with it: -600 appears as "600" and
    // goes back as -600. The sign matters for the match, as type 3 lists -4 as "4" and 1 as "1"
    // but has no entry for 3.
    const struct {
        int deviceType, interval;
        int count;
        QString current;
        int saved;
    } cases[] = {
        {2, -600, 116 + 12, "600", -600},
        {2, -7, 128, "7", -7},
        {3, 3, 6, "", 3},  // an interval the list lacks: none shown, kept as read
        {3, -4, 6, "4", -4},
        {3, 1, 6, "1", 1},
    };
    for (const auto& c : cases) {
        // The device type is part of the binding, so each case needs its own binding and a page
        // built after it.
        ScopedBinding bound(kDevice, 0, c.deviceType);
        CEncodeSnapShotConfig page;
        const QByteArray r = SnapshotRecord(kCif, 5, c.interval, 0x18, 0);
        const SaveResult saved = SaveUntouched(page, r);
        EXPECT_EQ(c.count, Combo(page, "comboBoxInterval")->count()) << c.deviceType;
        EXPECT_EQ(c.current, Combo(page, "comboBoxInterval")->currentText()) << c.interval;
        EXPECT_EQ(QStringLiteral("Better"), Combo(page, "comboBoxQuality")->currentText());
        ASSERT_TRUE(saved.sent);
        EXPECT_EQ(39, saved.type);
        EXPECT_EQ(c.saved, Int32At(saved.record, ENC_STREAM_BLOCK(0, 0) + EncodeRules::kFrameRate));
        // Bytes 16 to 19 of the block are the frame rate field that holds the interval. A change
        // to any other byte fails, including the resolution and quality.
        for (int offset : saved.changed)
            EXPECT_TRUE(offset >= ENC_STREAM_BLOCK(0, 0) + 16 && offset < ENC_STREAM_BLOCK(0, 0) + 20) << offset;
    }
}

}  // namespace
