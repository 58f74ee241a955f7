/*
 * Shows and edits the main and extra stream settings of one channel, with the record as the
 * working copy. A read runs prepareForm, which fixes the channel and the lists, then fillForm,
 * which ends by setting m_ready; until then the change handlers ignore signals. An edit of
 * resolution, quality, frame rate or stream control is written to the record at once, then a
 * signal asks for bit rates, and the answer refills the bit-rate list. A changed main resolution
 * also makes a later answer rebuild the extra stream's choices. storeForm adds bit rate,
 * compression and profile.
 */
#include "CEncodeMediaConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "EncodeRules.h"
#include "FormFit.h"

using namespace EncodeRules;

namespace {

// Both an index into m_streams and the stream number in the record's block offsets and the
// signals, so the values must stay 0 and 1.
constexpr int kMain = 0, kSub = 1;
// Parallel to kProfileNames: in per-channel mode the code becomes the item data of the name at the
// same index, and storeForm writes it to the record.
constexpr int kProfileCodes[] = {51, 41, 40};
const char* const kProfileNames[] = {
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "baseline"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "main profile"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "high profile"),
};

// The fields of one stream block that the record and the form share as they are.
RecordFields streamFields(int channel, int stream)
{
    const int at = ENC_STREAM_BLOCK(channel, stream);
    const bool main = stream == kMain;
    return {
        RecordField::comboIndex(main ? "comboBoxQualityMain" : "comboBoxQualityExtra", at + kQuality, 1).keepWhenUnset(),
        RecordField::comboIndex(main ? "comboBoxStreamCtrlMain" : "comboBoxStreamCtrlExtra", at + kBitControl)
            .keepWhenUnset(),
        RecordField::comboIndex(main ? "comboBoxIFrameInterMain" : "comboBoxIFrameInterExtra", at + kIFrameInterval, 2)
            .keepWhenUnset(),
        // The video box before the audio box: switching the sub video off disables the audio box.
        RecordField::check(main ? "checkBoxVideoMain" : "checkBoxVideoExtra", at + kVideoOn),
        RecordField::check(main ? "checkBoxAudioMain" : "checkBoxAudioExtra", at + kAudioOn),
    };
}

}  // namespace

CEncodeMediaConfig::CEncodeMediaConfig(QWidget* parent)
    : CConfigPageBase(parent), m_savedBlock(ENC_CHANNEL_ENTRY_BYTES, '\0')
{
    setConfigBuffer(kType, configRecordSize(kType));
    setObjectName(QStringLiteral("CEncodeMediaConfig"));
    resize(639, 387);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 0, 0);
    auto label = [&](const char* name, const QString& text, int row, int column) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    auto combo = [&](const QString& name, int width, int row, int column) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        // Width 0 leaves the box to the layout, as for the extra stream's compression.
        if (width > 0)
            c->setFixedWidth(width);
        grid->addWidget(c, row, column);
        return c;
    };
    label("label", tr("Main Stream"), 3, 1)->setAlignment(Qt::AlignCenter);
    label("label_16", tr("Extra Stream"), 3, 3)->setAlignment(Qt::AlignCenter);
    label("label_2", tr("Compression"), 4, 0);
    label("label_3", tr("Resolution"), 5, 0);
    label("label_8", tr("Quality"), 6, 0);
    label("label_4", tr("FPS"), 7, 0);
    label("label_5", tr("Stream Control"), 8, 0);
    label("label_6", tr("BitRate(Kb/s)"), 9, 0);
    label("label_7", tr("I Frame Interval"), 10, 0);
    label("label_9", tr("Video/Audio"), 11, 0);
    for (int stream = kMain; stream <= kSub; ++stream) {
        Stream& s = m_streams[stream];
        const QString suffix = stream == kMain ? QStringLiteral("Main") : QStringLiteral("Extra");
        const int column = stream == kMain ? 1 : 3;
        s.compression = combo(QStringLiteral("comboBoxCompression") + suffix, stream == kMain ? 150 : 0, 4, column);
        s.resolution = combo(QStringLiteral("comboBoxResolution") + suffix, 150, 5, column);
        s.quality = combo(QStringLiteral("comboBoxQuality") + suffix, 100, 6, column);
        s.fps = combo(QStringLiteral("comboBoxFPS") + suffix, 100, 7, column);
        s.streamCtrl = combo(QStringLiteral("comboBoxStreamCtrl") + suffix, 150, 8, column);
        s.bitRate = combo(QStringLiteral("comboBoxBitRate") + suffix, 100, 9, column);
        s.iFrame = combo(QStringLiteral("comboBoxIFrameInter") + suffix, 100, 10, column);
        auto* pair = new QHBoxLayout;
        pair->setObjectName(stream == kMain ? QStringLiteral("horizontalLayout_2") : QStringLiteral("horizontalLayout_3"));
        // Goes over the addresses of the two members, so one body creates each box, stores it in
        // the stream and picks its name by comparing addresses.
        for (QCheckBox** box : {&s.video, &s.audio}) {
            *box = new QCheckBox(this);
            (*box)->setObjectName((box == &s.video ? QStringLiteral("checkBoxVideo") : QStringLiteral("checkBoxAudio")) +
                                  suffix);
            (*box)->setMaximumWidth(20);
            pair->addWidget(*box);
        }
        grid->addLayout(pair, 11, column);
        s.fillFixedLists("CEncodeMediaConfig");
    }
    m_streams[kMain].video->setChecked(true);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("frame"));
    separator->setFrameShape(QFrame::NoFrame);
    grid->addWidget(separator, 4, 2, 8, 1);
    m_profileLabel = label("labelStaticEncode", tr("Static Encode Config"), 15, 0);
    m_profile = combo(QStringLiteral("comboBoxStaticEncodeMain"), 150, 15, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 17, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 4);
    for (const Stream& s : m_streams)
        growToFit({s.resolution, s.streamCtrl, s.quality, s.fps, s.bitRate, s.iFrame});
    growToFit({m_streams[kMain].compression, m_profile});
    setMinimumSize(minimumSizeHint().expandedTo(QSize(639, 387)));

    // Connected last, so filling the lists and ticking the main video box above calls no edit
    // handler.
    connectStreamEdits(this, m_streams[kMain], m_streams[kSub]);
}

// A view into the page's own record: what the change handlers set through it is in the record
// before any save.
RecordView CEncodeMediaConfig::block(int stream)
{
    return streamBlock(record(), m_channel, stream);
}

int CEncodeMediaConfig::resolutionFlags(int stream) const
{
    return stream == kMain ? ENC_MAIN_RES_FLAGS : ENC_EXTRA_RES_FLAGS;
}

void CEncodeMediaConfig::showEvent(QShowEvent* event)
{
    // Both flags are set before the base class handles the event, so whatever it starts finds
    // edits blocked and the next bit-rate answers counted as belonging to a fresh read.
    m_ready = false;
    m_firstAnswer = true;
    CConfigPageBase::showEvent(event);
}

// ---- Load -----------------------------------------------------------------------------------

void CEncodeMediaConfig::prepareForm(const RecordView& record)
{
    qDebug("Update Encode Media Config");
    m_ready = false;  // the lists below show the record; no edit of the operator's
    m_profileLabel->hide();
    m_profile->hide();
    // Kept for the handlers and the save, so they go on working on the channel this record was
    // shown for even if the bound channel changes meanwhile.
    m_channel = g_currentDevice.boundChannel;
    const RecordView entry = record.entry(ENC_CHANNEL_ENTRY, ENC_CHANNEL_ENTRY_BYTES, m_channel, kChannels);
    // The copy is the "previous format" that changeFrameRate sends along. It is zeroed first, so a
    // channel without an entry does not inherit another channel's settings.
    m_savedBlock.fill('\0');
    if (!entry.isNull())
        std::memcpy(m_savedBlock.data(), entry.data(), size_t(ENC_CHANNEL_ENTRY_BYTES));
    // A channel outside the record's 32 has no block: nothing of it is shown or stored.
    setFields(entry.isNull() ? RecordFields() : streamFields(m_channel, kMain) + streamFields(m_channel, kSub));

    for (int stream = kMain; stream <= kSub; ++stream) {
        const Stream& s = m_streams[stream];
        const RecordView b = streamBlock(record, m_channel, stream);
        const int codecFlags = stream == kMain ? ENC_MAIN_CODEC_FLAGS : ENC_EXTRA_CODEC_FLAGS;
        s.compression->clear();
        // Codecs the device lacks are skipped, so a position is not a codec number; the number
        // travels as item data and is what findData looks for.
        for (int codec = 0; codec < kCodecs; ++codec)
            if (record.i32(codecFlags + 4 * codec) != 0)
                s.compression->addItem(tr(kCodecNames[codec]), codec);
        // A codec or resolution the device does not offer shows none and stays in the record.
        s.compression->setCurrentIndex(s.compression->findData(b.i32(kCompression)));

        s.resolution->clear();
        const int resolution = b.i32(kResolution);
        int shown = -1;
        // Resolution items carry no data: a position counts the flags that are set. With flags on
        // for 1, 3 and 4, a stored resolution of 3 is shown at position 1, and changeResolution
        // walks the same flags to get back to 3.
        for (int k = 0; k < kResolutions; ++k) {
            if (record.i32(resolutionFlags(stream) + 4 * k) == 0)
                continue;
            s.resolution->addItem(tr(kResolutionTable[k].name));
            if (k == resolution)
                shown = s.resolution->count() - 1;
        }
        s.resolution->setCurrentIndex(shown);
    }
}

void CEncodeMediaConfig::fillForm(const RecordView& record)
{
    for (int stream = kMain; stream <= kSub; ++stream) {
        const Stream& s = m_streams[stream];
        const RecordView b = streamBlock(record, m_channel, stream);
        const int limit = frameRateLimit(record, stream);
        s.fps->clear();
        for (int f = 1; f <= limit; ++f)
            s.fps->addItem(QString::number(f));
        const int fps = b.i32(kFrameRate);
        // Position is rate minus one. With a limit of 25, a stored 10 gives position 9, while a
        // stored 30 shows the last item, 25, and the record keeps 30 until the operator picks a
        // rate. A stored 0 gives -1, no choice.
        s.fps->setCurrentIndex(fps < limit ? fps - 1 : s.fps->count() - 1);
        applyStreamControl(stream, b.i32(kBitControl));
    }
    fillProfile(record);
    // Set last, because filling the lists above sends the same index signals as an operator's
    // choice would.
    m_ready = true;
}

void CEncodeMediaConfig::fillProfile(const RecordView& record)
{
    m_profile->clear();
    m_profileShown = false;
    // Two layouts: per channel, the list has all three profiles and the entry holds a number from
    // 1 to 3; otherwise the device gives a mask of the profiles it offers and one index for the
    // whole device.
    if (record.flag(ENC_PROFILE_PER_CHANNEL)) {
        for (int i = 0; i < 3; ++i)
            m_profile->addItem(tr(kProfileNames[i]), kProfileCodes[i]);
        const RecordView entry = record.entry(ENC_PROFILE_ENTRY, ENC_PROFILE_ENTRY_BYTES, m_channel, kChannels);
        const int profile = entry.i32(0);
        m_profile->setCurrentIndex(profile >= 1 && profile <= 3 ? profile - 1 : -1);
        m_profileShown = true;
    } else {
        const int32_t mask = record.i32(ENC_DEVICE_PROFILE_MASK);
        if (mask >= 1 && mask <= 7) {
            // The list holds just the profiles whose bit is set, and the index counts within that
            // list. Mask 5 (binary 101) lists baseline and high profile, so index 1 means high
            // profile. Mask 4 lists high profile alone and takes position 0 whatever index is
            // stored.
            for (int i = 0; i < 3; ++i)
                if (mask >> i & 1)
                    m_profile->addItem(tr(kProfileNames[i]));
            // One profile: it is chosen; of several, the device's index says which.
            const bool single = mask == 1 || mask == 2 || mask == 4;
            const int index = single ? 0 : record.i32(ENC_DEVICE_PROFILE_INDEX);
            m_profile->setCurrentIndex(index >= 0 && index < m_profile->count() ? index : -1);
            m_profileShown = true;
        }
    }
    // With neither layout usable the row stays hidden, and m_profileShown keeps storeForm away
    // from the profile bytes.
    m_profileLabel->setVisible(m_profileShown);
    m_profile->setVisible(m_profileShown);
}

// ---- Save -----------------------------------------------------------------------------------

void CEncodeMediaConfig::storeForm(RecordView& record)
{
    for (int stream = kMain; stream <= kSub; ++stream) {
        const Stream& s = m_streams[stream];
        RecordView b = streamBlock(record, m_channel, stream);
        // What the operator did not change stays as read.
        if (!showsAsFilled(s.bitRate)) {
            // Text that is not a number is stored as 0, as is a compression list changed to no
            // choice below.
            bool number = false;
            const int rate = s.bitRate->currentText().toInt(&number);
            b.setI32(kBitRate, number ? rate : 0);
        }
        if (!showsAsFilled(s.compression))
            b.setI32(kCompression, s.compression->currentIndex() >= 0 ? s.compression->currentData().toInt() : 0);
    }
    if (m_profileShown && !showsAsFilled(m_profile)) {
        // The channel's profile entry in per-channel mode, the device's index otherwise.
        if (record.flag(ENC_PROFILE_PER_CHANNEL)) {
            RecordView entry = record.entry(ENC_PROFILE_ENTRY, ENC_PROFILE_ENTRY_BYTES, m_channel, kChannels);
            // Both values of the entry must describe the same profile: main profile, at position
            // 1, writes 2 at offset 0 and its code 41 at offset 4.
            entry.setI32(0, m_profile->currentIndex() + 1);
            entry.setI32(4, m_profile->currentData().toInt());
        } else {
            record.setI32(ENC_DEVICE_PROFILE_INDEX, m_profile->currentIndex());
        }
    }
    // From here on the stored settings are the "previous format" for frame-rate edits, in place of
    // those that were read.
    const RecordView entry = record.entry(ENC_CHANNEL_ENTRY, ENC_CHANNEL_ENTRY_BYTES, m_channel, kChannels);
    if (!entry.isNull())
        std::memcpy(m_savedBlock.data(), entry.data(), size_t(ENC_CHANNEL_ENTRY_BYTES));
}

// ---- Edits ----------------------------------------------------------------------------------

void CEncodeMediaConfig::applyStreamControl(int stream, int index)
{
    const Stream& s = m_streams[stream];
    // Stream control 0 is steered by a chosen bit rate, the other choices by quality, so one of
    // the two lists is enabled at a time.
    s.bitRate->setEnabled(index == 0);
    s.quality->setEnabled(index != 0);
}

void CEncodeMediaConfig::requestBitRates(int stream)
{
    // Cleared so that no result of an earlier request is left in the area. The signal carries the
    // whole record and not the edit, which is why callers write their change to the record first.
    std::memset(m_resultArea, 0, sizeof m_resultArea);
    emit getCodeStearmValue(record().data(), m_channel, stream, m_resultArea);
}

void CEncodeMediaConfig::changeResolution(int stream, int position)
{
    if (!m_ready)
        return;
    // Taken down first, so a position that matches no resolution, such as -1 from an emptied list,
    // leaves no rebuild pending.
    if (stream == kMain)
        m_reevaluate = false;
    const RecordView r = record();
    int seen = 0;
    for (int k = 0; k < kResolutions; ++k) {
        if (r.i32(resolutionFlags(stream) + 4 * k) == 0)
            continue;
        // Counts the offered resolutions up to the position. With flags on for 1, 3 and 4,
        // position 1 passes 1 and stops at 3, which is stored.
        if (seen++ == position) {
            block(stream).setI32(kResolution, k);
            requestBitRates(stream);
            // Raised after the request. The next onUpdateEncodeBitRateValue that finds it set
            // takes it down and rebuilds the extra stream's choices, whose limits depend on the
            // main resolution.
            if (stream == kMain)
                m_reevaluate = true;
            return;
        }
    }
}

void CEncodeMediaConfig::changeQuality(int stream, int position)
{
    // Emptying a list signals position -1, which would otherwise be stored as quality 0.
    if (!m_ready || position < 0)
        return;
    block(stream).setI32(kQuality, position + 1);
    requestBitRates(stream);
}

void CEncodeMediaConfig::changeFrameRate(int stream, int position)
{
    if (!m_ready || position < 0)
        return;
    block(stream).setI32(kFrameRate, position + 1);
    std::memset(m_resultArea, 0, sizeof m_resultArea);
    // The frame-rate request also needs the format as last read or saved. The copied entry holds
    // the main block first and the extra block right behind it; the pointer leads into the page's
    // own buffer.
    char* previous = m_savedBlock.data() + (stream == kMain ? 0 : ENC_STREAM_BLOCK_BYTES);
    emit getCodeStreamValueByFrameChanged(record().data(), m_channel, previous, stream, m_resultArea);
}

void CEncodeMediaConfig::changeStreamControl(int stream, int position)
{
    if (!m_ready || position < 0)
        return;
    // The lists are switched before the request, so an answer that comes back during the signal
    // finds the right one enabled.
    applyStreamControl(stream, position);
    block(stream).setI32(kBitControl, position);
    requestBitRates(stream);
}

// A list's signal carries a position but not its stream, so each stream has its own slots, which
// add the stream number and share one handler.
void CEncodeMediaConfig::onChangeCurrentIndexResolutionMain(int index) { changeResolution(kMain, index); }
void CEncodeMediaConfig::onChangeCurrentIndexQualityMain(int index) { changeQuality(kMain, index); }
void CEncodeMediaConfig::onChangeCurrentIndexFPSMain(int index) { changeFrameRate(kMain, index); }
void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain(int index) { changeStreamControl(kMain, index); }
void CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra(int index) { changeResolution(kSub, index); }
void CEncodeMediaConfig::onChangeCurrentIndexQualityExtra(int index) { changeQuality(kSub, index); }
void CEncodeMediaConfig::onChangeCurrentIndexFPSExtra(int index) { changeFrameRate(kSub, index); }
void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra(int index) { changeStreamControl(kSub, index); }

void CEncodeMediaConfig::onExtraVideoCheckStateChanged(int state)
{
    QCheckBox* audio = m_streams[kSub].audio;
    if (state != Qt::Unchecked) {
        // Brings back the tick that was there when the video was switched off. Audio ticked, video
        // off, then video on again ends with audio ticked; in between, the audio box is unticked
        // and disabled.
        audio->setChecked(m_subAudioBefore);
        audio->setEnabled(true);
    } else {
        m_subAudioBefore = audio->isChecked();
        audio->setChecked(false);
        audio->setEnabled(false);
    }
}

// ---- Bit rates and the encoding power ----------------------------------------------------------

void CEncodeMediaConfig::onUpdateQualifiedRate(int stream, char* list)
{
    // Any stream number other than 0 counts as the extra stream, which keeps the index within
    // m_streams.
    const int s = stream == kMain ? kMain : kSub;
    const RecordView b = block(s);
    // Copied because the flag may fall at the end of this call. The first answers select the
    // stored bit rate when stream control is 0; in other cases the selection is the rate
    // qualifiedRate takes from the list.
    const bool answersTheRead = m_firstAnswer;
    const int target = b.i32(kBitControl) == 0 && answersTheRead ? b.i32(kBitRate) : qualifiedRate(list);
    fillBitRateList(m_streams[s].bitRate, bitRates(list), target);
    // The list the read asked for shows the device's rate: untouched, it stays as read.
    if (answersTheRead)
        noteFilled(m_streams[s].bitRate);
    // The extra stream's answer closes the first round, so the main stream's must come before it
    // to be treated as the answer to the read.
    if (s == kSub)
        m_firstAnswer = false;
}

void CEncodeMediaConfig::onUpdateEncodeBitRateValue(int stream, char* list, int target)
{
    fillBitRateList(m_streams[stream == kMain ? kMain : kSub].bitRate, bitRates(list), target);
    if (m_reevaluate) {
        // Taken down before the rebuild, because refilling the extra lists triggers handlers that
        // request rates again; an answer arriving meanwhile would otherwise start a second rebuild
        // inside the first.
        m_reevaluate = false;
        refreshExtraStreamChoices();
    }
}

void CEncodeMediaConfig::setExtraStreamVisible(bool show)
{
    const Stream& s = m_streams[kSub];
    for (QWidget* w : std::initializer_list<QWidget*>{s.audio, s.video, s.bitRate, s.fps, s.iFrame, s.quality,
                                                      s.resolution, s.streamCtrl})
        w->setVisible(show);
}

void CEncodeMediaConfig::refreshExtraStreamChoices()
{
    RecordView r = record();
    const int ch = m_channel;
    const uint32_t available = freePowerFor(r, ch);
    const uint32_t deviceMask = deviceSubMask(r, ch);
    clampSubResolution(r, ch, deviceMask);
    // The main resolution limits what the extra stream may use. A number outside the table allows
    // nothing, so allowed becomes 0.
    const int mainResolution = block(kMain).i32(kResolution);
    const uint32_t allowed =
        deviceMask & (RecordView::validIndex(mainResolution, kResolutions) ? kResolutionTable[mainResolution].subMask : 0);
    const uint32_t power = subStreamPower(r, ch, available);
    RecordView sub = block(kSub);
    const int cap = standardFrameRateCap(r);
    // Both go in as the current settings and come out fitted to the power; a negative resolution
    // afterwards means that not even the current one fits.
    int largest = sub.i32(kResolution), fps = sub.i32(kFrameRate);
    fitResolutionToPower(&largest, &fps, int32_t(power), cap);
    if (largest < 0) {
        // Even the current sub resolution does not fit: the costliest allowed one that does.
        for (int k = 0; k < kResolutions; ++k)
            if ((allowed >> k & 1u) && resolutionCost(k) > 0 && resolutionCost(k) <= power &&
                resolutionCost(k) > resolutionCost(largest))
                largest = k;
        // A chosen resolution costs more than 0 and no more than the power, so the division is
        // defined and gives at least 1. With power 2500, cost 400 and a cap of 25, the rate is 6.
        if (largest >= 0)
            fps = int(std::min<uint32_t>(power / resolutionCost(largest), uint32_t(cap)));
    }
    // Done before the early return below, so the controls follow the video switch even when the
    // choices are left as they are.
    setExtraStreamVisible(sub.flag(kVideoOn));

    // Copied before the lists are touched: emptying and refilling a combo box moves its current
    // index, and the change handlers then write those passing positions to the record.
    const int shownResolution = sub.i32(kResolution), shownFps = sub.i32(kFrameRate);
    const int shownControl = sub.i32(kBitControl), shownQuality = sub.i32(kQuality);
    const int shownIFrame = sub.i32(kIFrameInterval);
    if (!RecordView::validIndex(shownResolution, kResolutions) || largest < 0)
        return;  // no sub resolution fits at all: the choices stay as they are

    const Stream& s = m_streams[kSub];
    s.resolution->clear();
    int position = -1, largestPosition = -1;
    for (int k = 0; k < kResolutions; ++k) {
        // A resolution that costs more than the largest fitting one is dropped even if the mask
        // allows it.
        const bool offered = resolutionCost(k) <= resolutionCost(largest) && (allowed >> k & 1u);
        // The flag first: the list's change handler walks the flags as the list shows them.
        r.setI32(ENC_EXTRA_RES_FLAGS + 4 * k, offered ? 1 : 0);
        if (!offered)
            continue;
        // The count before the item is added is the position it is about to get.
        if (k == shownResolution)
            position = s.resolution->count();
        if (k == largest)
            largestPosition = s.resolution->count();
        s.resolution->addItem(QString::fromLatin1(kResolutionTable[k].name));
    }
    s.fps->clear();
    for (int f = 1; f <= fps; ++f)
        s.fps->addItem(QString::number(f));
    // A sub resolution beyond the power gives way to the largest that fits.
    const bool kept = position >= 0;
    s.resolution->setCurrentIndex(kept ? position : largestPosition);
    // Written again after the selection, because adding the first item to the empty list already
    // selected it and may have stored that resolution.
    sub.setI32(kResolution, kept ? shownResolution : largest);
    // A rate below the new limit is kept, any other becomes the limit: with a limit of 12, a
    // stored 10 stays 10 and a stored 25 becomes 12.
    if (shownFps < fps) {
        s.fps->setCurrentIndex(shownFps - 1);
        sub.setI32(kFrameRate, shownFps);
    } else {
        s.fps->setCurrentIndex(fps - 1);
        sub.setI32(kFrameRate, fps);
    }
    // Positions are the stored values less the number of the first choice, 0, 1 and 2 here. The
    // copies are then written back, so the record ends with the settings it had, whatever the
    // handlers stored on the way.
    s.streamCtrl->setCurrentIndex(shownControl);
    s.quality->setCurrentIndex(shownQuality - 1);
    s.iFrame->setCurrentIndex(shownIFrame - 2);
    sub.setI32(kBitControl, shownControl);
    sub.setI32(kQuality, shownQuality);
    sub.setI32(kIFrameInterval, shownIFrame);
}
