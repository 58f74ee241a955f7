#pragma once
// The rules of the encode record (ENCODE_CONFIG_INFO) that every page which
// edits it shares: the resolution table with its pixel costs and the sub
// streams each resolution allows, the codec and quality names, the bit-rate
// answers of the library, and the encoding-power budget that limits a
// channel's sub stream. Power quantities are 32-bit unsigned and wrap, as
// the record's own power fields do; every count and index read from the
// record is held to the record's tables.

#include <QCheckBox>
#include <QComboBox>
#include <QVector>

#include <cstdint>

#include "RecordView.h"
#include "setwerk_records.h"

namespace EncodeRules {

constexpr int kResolutions = ENC_RESOLUTIONS;
constexpr int kCodecs = ENC_CODECS;
constexpr int kQualities = 6;
constexpr int kChannels = SETWERK_CHANNELS_MAX;
constexpr int kShownBitRates = 6;        // bit rates an answer offers at most
constexpr int kQualifiedRateElement = 6;  // the answer's element the quality picks
constexpr int kFrameRateLimit = 120;      // frame-rate lists end here, whatever a record's limit says

// Fields of a 132-byte stream block (its first 28 bytes are an SDK_VIDEO_FORMAT).
enum StreamField {
    kCompression = 0,
    kResolution = 4,
    kBitControl = 8,
    kQuality = 12,
    kFrameRate = 16,
    kBitRate = 20,
    kIFrameInterval = 24,
    kVideoOn = ENC_STREAM_VIDEO_ON,  // byte
    kAudioOn = ENC_STREAM_AUDIO_ON,  // byte
};

struct ResolutionEntry {
    const char* name;  // untranslated
    uint32_t cost;     // pixels of one frame
    uint32_t subMask;  // bit i: the sub stream may use entry i beside this main resolution
};
// Entries 21-24 allow the sub streams of the other large main resolutions
// (D1, HD1, CIF, QCIF); RES1-RES6 stand for no picture and allow none.
extern const ResolutionEntry kResolutionTable[kResolutions];
extern const char* const kCodecNames[kCodecs];        // untranslated
extern const char* const kQualityNames[kQualities];   // "Worst" .. "Best", untranslated

// The controls of one stream on a page that edits it.
struct StreamControls {
    QComboBox* compression = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* quality = nullptr;
    QComboBox* fps = nullptr;
    QComboBox* streamCtrl = nullptr;
    QComboBox* bitRate = nullptr;
    QComboBox* iFrame = nullptr;
    QCheckBox* video = nullptr;
    QCheckBox* audio = nullptr;
    // Fills the lists that never change: the qualities, "CBR" and "VBR", and
    // the I-frame intervals 2..12; texts translated in the page's `context`.
    void fillFixedLists(const char* context) const;
};

// Connects the edits of both streams to the page's change handlers (the
// slots every encode page names alike).
template <class Page>
void connectStreamEdits(Page* page, const StreamControls& main, const StreamControls& sub)
{
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    QObject::connect(main.resolution, changed, page, &Page::onChangeCurrentIndexResolutionMain);
    QObject::connect(main.quality, changed, page, &Page::onChangeCurrentIndexQualityMain);
    QObject::connect(main.fps, changed, page, &Page::onChangeCurrentIndexFPSMain);
    QObject::connect(main.streamCtrl, changed, page, &Page::onChangeCurrentIndexStreamCtrlMain);
    QObject::connect(sub.resolution, changed, page, &Page::onChangeCurrentIndexResolutionExtra);
    QObject::connect(sub.quality, changed, page, &Page::onChangeCurrentIndexQualityExtra);
    QObject::connect(sub.fps, changed, page, &Page::onChangeCurrentIndexFPSExtra);
    QObject::connect(sub.streamCtrl, changed, page, &Page::onChangeCurrentIndexStreamCtrlExtra);
    QObject::connect(sub.video, &QCheckBox::stateChanged, page, &Page::onExtraVideoCheckStateChanged);
}

// The cost of a resolution index; 0 outside the table.
uint32_t resolutionCost(int index);

// The block of `stream` (0 main, 1 sub) of `channel`; a null view for a channel outside the record's 32.
RecordView streamBlock(const RecordView& record, int channel, int stream);
// A stream's load: its resolution's cost times its frame rate (0 for a frame rate below 1).
uint32_t streamLoad(const RecordView& block);
// The highest frame rate of the record's video standard: 25 (PAL) or 30.
int standardFrameRateCap(const RecordView& record);
// The record's channel count, held to 0..32.
int channelCount(const RecordView& record);
// The highest frame rate of a stream's list (main or sub limit of the record), held to 0..kFrameRateLimit.
int frameRateLimit(const RecordView& record, int stream);

// A bit-rate answer (32 ints): its bit rates, at most six, ended by the
// first that is 0 or below; and the rate its quality picks (element 6).
QVector<int> bitRates(const char* answer);
int qualifiedRate(const char* answer);
// Refills `list` with `rates`; the first that reaches `target` becomes
// current (else the first stays current).
void fillBitRateList(QComboBox* list, const QVector<int>& rates, int target);

// The power the other channels leave to `channel`: the device's encoding
// power less every other channel's enabled streams, held to the channel's
// cap when it has one and the free power reaches it.
uint32_t freePowerFor(const RecordView& record, int channel);
// The sub resolutions the device allows beside `channel`'s main resolution
// (its mask of the record); 0 for a main resolution outside the table.
uint32_t deviceSubMask(const RecordView& record, int channel);
// Lowers `channel`'s sub resolution to the costliest one of `mask` (the
// first of equal costs) when that costs less than the current one.
void clampSubResolution(RecordView& record, int channel, uint32_t mask);
// What `available` leaves to `channel`'s sub stream: less the channel's own
// main load, and no more than an even share of the power when the record
// asks for one (a record without channels asks for no share).
uint32_t subStreamPower(const RecordView& record, int channel, uint32_t available);

// The largest resolution and the highest frame rate that `budget` carries,
// from `resolution` and up to `fpsCap`: a budget of 0 or below changes
// nothing; a resolution that costs more than the budget gives -1 and -1; a
// resolution of cost 0 sets no frame-rate bound (the cap). The resolution
// becomes the first entry of the largest cost within the budget.
void fitResolutionToPower(int* resolution, int* frameRate, int32_t budget, int fpsCap);

}  // namespace EncodeRules
