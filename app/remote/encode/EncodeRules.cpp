/*
 * Reads, weighs and limits the streams of an encode record for the pages that edit it, keeping no
 * state between calls. For the power budget, freePowerFor takes the other channels' loads off the
 * device's total, subStreamPower takes off the channel's own main load and applies the even share,
 * and fitResolutionToPower turns a budget into a resolution and a frame rate. Separate helpers
 * decode the library's bit-rate answers and fill lists. clampSubResolution is the one function
 * here that writes to the record.
 */
#include "EncodeRules.h"

#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include "TesselTypes.h"

namespace {
// The texts the encode rules' lists translate in the context of the page that shows them,
// listed per context for lupdate (the runtime lookup takes the context
// from the page, which lupdate cannot follow).
[[maybe_unused]] const char* const kRuleTextsInPageContexts[] = {
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "1080N"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "AHD-H/1080P"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "AHD-M/720P"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "Best"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "Better"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "CBR"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "CIF"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "D1"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "General"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "Good"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.264"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.265"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "HD1"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "QCIF"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "VBR"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "Worse"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "Worst"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Best"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Better"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "General"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Good"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Worse"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Worst"),
    QT_TRANSLATE_NOOP("CStreamSettings", "1080N"),
    QT_TRANSLATE_NOOP("CStreamSettings", "AHD-H/1080P"),
    QT_TRANSLATE_NOOP("CStreamSettings", "AHD-M/720P"),
    QT_TRANSLATE_NOOP("CStreamSettings", "Best"),
    QT_TRANSLATE_NOOP("CStreamSettings", "Better"),
    QT_TRANSLATE_NOOP("CStreamSettings", "CBR"),
    QT_TRANSLATE_NOOP("CStreamSettings", "CIF"),
    QT_TRANSLATE_NOOP("CStreamSettings", "D1"),
    QT_TRANSLATE_NOOP("CStreamSettings", "General"),
    QT_TRANSLATE_NOOP("CStreamSettings", "Good"),
    QT_TRANSLATE_NOOP("CStreamSettings", "H.264"),
    QT_TRANSLATE_NOOP("CStreamSettings", "H.265"),
    QT_TRANSLATE_NOOP("CStreamSettings", "QCIF"),
    QT_TRANSLATE_NOOP("CStreamSettings", "VBR"),
    QT_TRANSLATE_NOOP("CStreamSettings", "Worse"),
    QT_TRANSLATE_NOOP("CStreamSettings", "Worst"),
};
}  // namespace

namespace EncodeRules {

// A row's position is the resolution number in the record and the bit number in the masks, so rows
// must not be moved. A mask of 27 is 16 + 8 + 2 + 1, bits 4, 3, 1 and 0: QCIF, CIF, HD1 and D1.
// The 1049 of 1080N is 1024 + 16 + 8 + 1, which allows AHD-L/960H, QCIF, CIF and D1.
const ResolutionEntry kResolutionTable[kResolutions] = {
    {"D1", 405504, 27},
    {"HD1", 202752, 26},
    {"BCIF", 202752, 28},
    {"CIF", 101376, 24},
    {"QCIF", 25344, 16},
    {"VGA", 307200, 96},
    {"QVGA", 76800, 64},
    {"SVCD", 230400, 128},
    {"QQVGA", 20480, 256},
    {"ND1", 46080, 512},
    {"AHD-L/960H", 534528, 27},
    {"AHD-M/720P", 921600, 27},
    {"960", 1228800, 27},
    {"UXGA", 1920000, 27},
    {"AHD-H/1080P", 2073600, 27},
    {"WUXGA", 2304000, 27},
    {"2.5M", 2635776, 27},
    {"3M", 3145728, 27},
    {"5M", 5271552, 27},
    {"1080N", 1036800, 1049},
    {"4M", 3939840, 2075},
    {"6M", 6291456, 27},
    {"8M", 7990272, 27},
    {"12M", 12000000, 27},
    {"4K", 8847360, 27},
    {"720N", 460800, 24},
    {"RES1", 0, 0},
    {"RES2", 0, 0},
    {"RES3", 0, 0},
    {"RES4", 0, 0},
    {"RES5", 0, 0},
    {"RES6", 0, 0},
};

const char* const kCodecNames[kCodecs] = {
    "DIVX MPEG4", "MS MPEG4", "MPEG2", "MPEG1", "H.263", "MJPG", "FCC MPEG4", "H.264", "H.265",
};

// Ordered from lowest to highest; the snapshot page stores the position plus one.
const char* const kQualityNames[kQualities] = {"Worst", "Worse", "General", "Good", "Better", "Best"};

// Appends without clearing, so a second call would double the items. The quality, streamCtrl and
// iFrame pointers must be set before the call.
void StreamControls::fillFixedLists(const char* context) const
{
    for (const char* q : kQualityNames)
        quality->addItem(QCoreApplication::translate(context, q));
    streamCtrl->addItems({QCoreApplication::translate(context, "CBR"), QCoreApplication::translate(context, "VBR")});
    // Position p stands for an interval of p + 2, so the list index is not the interval itself.
    for (int i = 2; i <= 12; ++i)
        iFrame->addItem(QString::number(i));
}

// Answering 0 for a bad index lets callers pass a raw record value, or the -1 that means none
// found, without a check of their own.
uint32_t resolutionCost(int index)
{
    return RecordView::validIndex(index, kResolutions) ? kResolutionTable[index].cost : 0;
}

// The main block opens the channel's entry and the sub block follows it directly. The view refers
// to the record's own bytes, which is how clampSubResolution changes the record through it.
RecordView streamBlock(const RecordView& record, int channel, int stream)
{
    return record.entry(ENC_CHANNEL_ENTRY, ENC_CHANNEL_ENTRY_BYTES, channel, kChannels)
        .sub(stream == 0 ? 0 : ENC_STREAM_BLOCK_BYTES, ENC_STREAM_BLOCK_BYTES);
}

uint32_t streamLoad(const RecordView& block)
{
    // A negative rate must become 0 before the cast, or it would turn into a huge unsigned load.
    // D1 at 25 frames gives 405504 * 25 = 10137600.
    const int32_t fps = block.i32(kFrameRate);
    return resolutionCost(block.i32(kResolution)) * uint32_t(fps > 0 ? fps : 0);
}

int standardFrameRateCap(const RecordView& record)
{
    return record.i32(ENC_FRAME_STANDARD) != 0 ? 30 : 25;
}

int channelCount(const RecordView& record)
{
    return record.count(ENC_CHANNEL_COUNT, kChannels);
}

int frameRateLimit(const RecordView& record, int stream)
{
    return qBound(0, record.i32(stream == 0 ? ENC_MAX_MAIN_FPS : ENC_MAX_EXTRA_FPS), kFrameRateLimit);
}

QVector<int> bitRates(const char* answer)
{
    QVector<int> rates;
    if (!answer)
        return rates;
    // The whole answer is copied, so a non-null pointer must have TESSEL_RATE_ANSWER_BYTES
    // readable bytes. An answer starting 512, 1024, 0, 2048 yields just 512 and 1024.
    int32_t ints[TESSEL_RATE_ANSWER_BYTES / 4];
    std::memcpy(ints, answer, sizeof ints);
    for (int i = 0; i < kShownBitRates && ints[i] > 0; ++i)
        rates << ints[i];
    return rates;
}

int qualifiedRate(const char* answer)
{
    if (!answer)
        return 0;
    // Element 6 lies at byte 24, right after the six rates that can be shown. The value is passed
    // on unchecked and may be 0 or negative.
    int32_t rate = 0;
    std::memcpy(&rate, answer + 4 * kQualifiedRateElement, sizeof rate);
    return rate;
}

void fillBitRateList(QComboBox* list, const QVector<int>& rates, int target)
{
    if (!list)
        return;
    // Clearing and refilling changes the list's index, but connectStreamEdits does not connect
    // this list, so those changes do not reach its handlers. With rates 512, 1024 and 2048 and a
    // target of 1000, 1024 becomes current.
    list->clear();
    bool chosen = false;
    for (int rate : rates) {
        list->addItem(QString::number(rate));
        if (!chosen && rate >= target) {
            list->setCurrentIndex(list->count() - 1);
            chosen = true;
        }
    }
}

uint32_t freePowerFor(const RecordView& record, int channel)
{
    // With a total of 40000000 and one other channel running only a D1 main stream at 25 frames,
    // 29862400 stays free. A channel cap of 20000000 then lowers the result to 20000000, while a
    // cap of 0 means no cap.
    uint32_t free = record.u32(ENC_TOTAL_CAPACITY);
    const int count = channelCount(record);
    for (int j = 0; j < count; ++j) {
        if (j == channel)
            continue;
        for (int stream = 0; stream < 2; ++stream) {
            const RecordView block = streamBlock(record, j, stream);
            if (block.flag(kVideoOn))
                free -= streamLoad(block);
        }
    }
    const uint32_t cap = RecordView::validIndex(channel, kChannels) ? record.u32(ENC_CHANNEL_CAP + 4 * channel) : 0;
    return cap != 0 && free >= cap ? cap : free;
}

uint32_t deviceSubMask(const RecordView& record, int channel)
{
    const int main = streamBlock(record, channel, 0).i32(kResolution);
    if (!RecordView::validIndex(main, kResolutions) || !RecordView::validIndex(channel, kChannels))
        return 0;
    // Each channel has a row of kResolutions masks, one for each main resolution. Channel 1 with
    // main resolution 3 reads element 32 + 3 = 35, which is why both indexes are checked first.
    return record.u32(ENC_EXTRA_RES_MASK + 4 * (kResolutions * channel + main));
}

void clampSubResolution(RecordView& record, int channel, uint32_t mask)
{
    // Starting at -1, which costs 0, keeps entries without a cost from being chosen, and an empty
    // mask changes nothing. With a mask of 24 (CIF and QCIF) a D1 sub stream drops to CIF, while a
    // QCIF one stays.
    int largest = -1;
    for (int k = 0; k < kResolutions; ++k)
        if ((mask >> k & 1u) && resolutionCost(k) > resolutionCost(largest))
            largest = k;
    RecordView sub = streamBlock(record, channel, 1);
    if (largest >= 0 && resolutionCost(largest) < resolutionCost(sub.i32(kResolution)))
        sub.setI32(kResolution, largest);
}

uint32_t subStreamPower(const RecordView& record, int channel, uint32_t available)
{
    const RecordView main = streamBlock(record, channel, 0);
    if (main.flag(kVideoOn))
        available -= streamLoad(main);
    const int count = channelCount(record);
    // The count check also guards the division below. With a total of 40000000, four channels and
    // each sub stream at CIF and 25 frames, the sub loads add up to 10137600 and the share is
    // 29862400 / 4 = 7465600. The channel's own sub stream is part of that sum.
    if (record.i32(ENC_SHARE_FLAG) != 0 && count > 0) {
        uint32_t subLoads = 0;
        if (record.flag(ENC_ALL_EXTRAS_FLAG))
            for (int j = 0; j < count; ++j) {
                const RecordView sub = streamBlock(record, j, 1);
                if (sub.flag(kVideoOn))
                    subLoads += streamLoad(sub);
            }
        const uint32_t share = (record.u32(ENC_TOTAL_CAPACITY) - subLoads) / uint32_t(count);
        if (available > share)
            available = share;
    }
    return available;
}

void fitResolutionToPower(int* resolution, int* frameRate, int32_t budget, int fpsCap)
{
    // The budget is signed, so an unsigned power of 2^31 or more arrives here as negative and
    // leaves both values alone.
    if (budget <= 0)
        return;
    const uint32_t power = uint32_t(budget);
    const uint32_t cost = resolutionCost(*resolution);
    if (cost > power) {
        *resolution = -1;
        *frameRate = -1;
        return;
    }
    *frameRate = cost == 0 ? fpsCap : int(std::min<uint32_t>(power / cost, uint32_t(fpsCap)));
    // The two results are separate limits: the rate belongs to the starting resolution, while the
    // search asks only whether a single frame fits. From CIF with a budget of 1000000 and a cap of
    // 25, the rate is 1000000 / 101376 = 9 and the resolution becomes AHD-M/720P at 921600.
    // Starting from the current cost means the search never picks a cheaper one.
    uint32_t best = cost;
    for (int k = 0; k < kResolutions; ++k)
        if (resolutionCost(k) <= power && resolutionCost(k) > best) {
            *resolution = k;
            best = resolutionCost(k);
        }
}

}  // namespace EncodeRules
