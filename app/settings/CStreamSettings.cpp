/*
 * Edits how a device encodes its main and extra stream, working directly on the raw configuration
 * record in m_record. Selecting a channel requests the record through CClient; onResponseGetConfig
 * then fills the controls and sets m_loaded, without which the change slots do nothing. An edit
 * writes its field into the record and asks the library for matching bit rates, and the answers
 * refill the bit rate lists. A new main resolution also recomputes what the extra stream can still
 * carry. OK writes the remaining controls into the record and sends it, and onResponseSetConfig
 * reports the outcome.
 */
#include "CStreamSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "CClient.h"
#include "CTitleBar.h"
#include "EncodeRules.h"
#include "FancyMessageBox.h"
#include "TesselClient.h"
#include "setwerk_records.h"

namespace {

// Fields within a 132-byte stream format (its first bytes are an SDK_VIDEO_FORMAT).
constexpr int kFmtCompression = offsetof(SDK_VIDEO_FORMAT, compression);
// These are byte offsets from the start of one stream's format. formatOffset gives that start
// within the record, and the sum addresses a 32-bit field.
constexpr int kFmtResolution = offsetof(SDK_VIDEO_FORMAT, resolution);
constexpr int kFmtBitControl = offsetof(SDK_VIDEO_FORMAT, bitControl);
constexpr int kFmtQuality = offsetof(SDK_VIDEO_FORMAT, quality);
constexpr int kFmtFrameRate = offsetof(SDK_VIDEO_FORMAT, frameRate);
constexpr int kFmtBitRate = offsetof(SDK_VIDEO_FORMAT, bitRate);
constexpr int kFmtIFrame = offsetof(SDK_VIDEO_FORMAT, gop);
// The video and audio switches are accessed through flag and setFlag, not as 32-bit numbers like
// the fields above.
constexpr int kFmtVideo = ENC_STREAM_VIDEO_ON;
constexpr int kFmtAudio = ENC_STREAM_AUDIO_ON;

constexpr int kCompressions = ENC_CODECS;
using EncodeRules::kCodecNames;

}  // namespace

// The library works on the record and the reference by pointer after a call has returned, so both
// live in shared buffers that can outlast the page. m_buffers has to be initialised before
// m_record and m_reference, which are taken from it.
CStreamSettings::CStreamSettings(QWidget* parent)
    : QWidget(parent),
      m_buffers(std::make_shared<Buffers>(
          Buffers{std::vector<char>(kEncodeConfigSize, 0), std::vector<char>(ENC_CHANNEL_ENTRY_BYTES, 0)})),
      m_record(m_buffers->record),
      m_reference(m_buffers->reference),
      m_client(CClient::instance())
{
    std::memset(&m_deviceInfo, 0, sizeof m_deviceInfo);
    // Creates the buttons and lists that are connected below, so it must run first.
    buildForm();

    CClient* client = CClient::instance();
    // The client is one shared instance and reports for whichever device was asked about, so the
    // slots compare the device with m_device before they act.
    connect(client, &CClient::getQualifiedRatebyStream, this, &CStreamSettings::onUpdateQualifiedRate);
    connect(client, &CClient::deviceConfigGetEncodeBitRateValueByStream, this,
            &CStreamSettings::onUpdateEncodeBitRateValue);
    connect(client, &CClient::deviceConfigUpdatedbyStream, this, &CStreamSettings::onResponseGetConfig);
    connect(client, &CClient::deviceConfigSavedByStream, this, &CStreamSettings::onResponseSetConfig);
    connect(m_ok, &QToolButton::clicked, this, &CStreamSettings::onBtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CStreamSettings::onBtnCancel);
    connect(m_list, &QListWidget::currentRowChanged, this, &CStreamSettings::onChannelChanged);
    EncodeRules::connectStreamEdits(this, m_main, m_extra);
}

// A request may still be running when the page closes. The captured shared pointer keeps its
// memory valid, and the connection, with its capture, goes away together with the client. If the
// client is already gone, the buffers are freed with the page.
CStreamSettings::~CStreamSettings()
{
    // Held by a connection of the bridge: freed when the bridge, and with it
    // the library, is gone.
    if (m_client)
        connect(m_client.data(), &QObject::destroyed, [buffers = m_buffers] { Q_UNUSED(buffers); });
}

// Lays the controls out in one grid: labels in column 0, the main stream in columns 1 and 2, a gap
// in column 3, the extra stream in columns 4 and 5. All widgets have a Qt parent that deletes
// them.
void CStreamSettings::buildForm()
{
    setObjectName(QStringLiteral("CStreamSettings"));
    setWindowTitle(QStringLiteral("CStreamSettings"));
    resize(935, 431);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setGeometry(38, 30, 111, 371);
    m_list->setFixedWidth(111);

    auto* layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(180, 60, 592, 301);
    auto* outer = new QGridLayout(layoutWidget);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    auto* buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    outer->addLayout(buttons, 2, 0);

    // Returns the label so that those of the hidden rows can be kept and hidden below.
    auto label = [&](const char* name, const QString& text, int row) {
        auto* l = new QLabel(text, layoutWidget);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0);
        return l;
    };
    // A combo box spans both columns of its stream; the video and audio check boxes share the same
    // two columns, one each.
    auto combo = [&](const QString& name, int width, int row, int column) {
        auto* c = new QComboBox(layoutWidget);
        c->setObjectName(name);
        c->setFixedWidth(width);
        grid->addWidget(c, row, column, 1, 2);
        return c;
    };
    auto check = [&](const char* name, int row, int column) {
        auto* c = new QCheckBox(layoutWidget);
        c->setObjectName(QLatin1String(name));
        c->setMaximumWidth(20);
        grid->addWidget(c, row, column);
        return c;
    };

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    auto* mainTitle = new QLabel(tr("Main Stream"), layoutWidget);
    mainTitle->setObjectName(QStringLiteral("label"));
    mainTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(mainTitle, 0, 1, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    auto* extraTitle = new QLabel(tr("Extra Stream"), layoutWidget);
    extraTitle->setObjectName(QStringLiteral("label_16"));
    extraTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(extraTitle, 0, 4, 1, 2);

    label("label_3", tr("Resolution"), 1);
    label("label_8", tr("Quality"), 2);
    label("label_4", tr("FPS"), 3);
    label("label_5", tr("Stream Control"), 4);
    label("label_6", tr("BitRate(Kb/s)"), 5);
    QLabel* iFrameLabel = label("label_7", tr("I Frame Interval"), 6);
    QLabel* avLabel = label("label_9", tr("Video/Audio"), 7);
    QLabel* compressionLabel = label("label_2", tr("Compression"), 8);
    QLabel* staticLabel = label("labelStaticEncode", tr("Static Encode Config"), 9);

    // Builds the same controls twice. The suffix keeps the object names apart, for instance
    // comboBoxFPSMain and comboBoxFPSExtra.
    for (int stream = 0; stream < 2; ++stream) {
        StreamControls& s = stream == 0 ? m_main : m_extra;
        const QString suffix = stream == 0 ? QStringLiteral("Main") : QStringLiteral("Extra");
        const int column = stream == 0 ? 1 : 4;
        s.resolution = combo(QStringLiteral("comboBoxResolution") + suffix, 150, 1, column);
        s.quality = combo(QStringLiteral("comboBoxQuality") + suffix, 100, 2, column);
        s.fps = combo(QStringLiteral("comboBoxFPS") + suffix, 100, 3, column);
        s.streamCtrl = combo(QStringLiteral("comboBoxStreamCtrl") + suffix, 150, 4, column);
        s.bitRate = combo(QStringLiteral("comboBoxBitRate") + suffix, 100, 5, column);
        s.iFrame = combo(QStringLiteral("comboBoxIFrameInter") + suffix, 100, 6, column);
        s.video = check(stream == 0 ? "checkBoxVideoMain" : "checkBoxVideoExtra", 7, column);
        s.audio = check(stream == 0 ? "checkBoxAudioMain" : "checkBoxAudioExtra", 7, column + 1);
        s.fillFixedLists("CStreamSettings");
    }
    // The operator can't switch the main video off. Its box still takes the state from the record,
    // and setConfig writes that state back.
    m_main.video->setEnabled(false);
    m_compression = combo(QStringLiteral("comboBoxCompressionMain"), 150, 8, 1);
    m_staticEncode = combo(QStringLiteral("comboBoxStaticEncodeMain"), 150, 9, 1);
    auto* frame = new QFrame(layoutWidget);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(150);
    grid->addWidget(frame, 3, 3);

    m_ok = new QToolButton(layoutWidget);
    m_ok->setObjectName(QStringLiteral("toolButtonOk"));
    m_ok->setText(tr("OK"));
    m_ok->setMinimumSize(80, 25);
    m_cancel = new QToolButton(layoutWidget);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 25);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_ok, 0, 1);
    buttons->addWidget(m_cancel, 0, 2);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);

    // Rows 6-9 stay hidden; their controls still carry the record's values.
    for (QWidget* w : std::initializer_list<QWidget*>{iFrameLabel, avLabel, compressionLabel, staticLabel,
                                                      m_main.iFrame, m_extra.iFrame, m_main.video, m_main.audio,
                                                      m_extra.video, m_extra.audio, m_compression, m_staticEncode})
        w->hide();
    // Kept so that onResponseGetConfig can hide this row again after each load.
    m_staticEncodeRow = {staticLabel, m_staticEncode};
    m_cancel->hide();
}

// The measure by which recomputeExtra compares two resolutions; table rows are not compared by
// their position.
uint32_t CStreamSettings::pixels(int resolution)
{
    return EncodeRules::resolutionCost(resolution);
}

// Stream 0 is the main stream, any other number the extra one. The result is an offset into
// m_record and depends on m_entry, which has to be set first.
int CStreamSettings::formatOffset(int stream) const
{
    return ENC_STREAM_BLOCK(m_entry, stream == 0 ? 0 : 1);
}

// Each stream has a row of 32-bit flags, one for each entry of the resolution table; flag k lies 4
// * k bytes in, and nonzero means the resolution is offered.
int CStreamSettings::resolutionFlagsOffset(int stream) const
{
    return stream == 0 ? ENC_MAIN_RES_FLAGS : ENC_EXTRA_RES_FLAGS;
}

// Without the right the children are disabled and nothing is requested. Otherwise the selected
// channel is loaded afresh, unless setCurrentChannel asked to keep what it has already started.
void CStreamSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const bool granted = CClient::instance()->getUserRightByType(kStreamSettingRight);
    if (!granted)
        CClient::showRightTip(kStreamSettingRight, false);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(granted);
    if (!granted)
        return;
    if (!m_keepOnShow) {
        m_loaded = false;
        // -1 means that no channel was chosen yet; the first one is taken.
        if (m_currentRow == -1)
            m_currentRow = 0;
        refillChannelList();
    }
    // The next bit rate lists are to show the rates stored in the record, not the suggested ones.
    m_firstFill = true;
}

// Selects a channel from outside and starts loading it right away, even before the page is shown.
// With keepOnShow set, showEvent doesn't request the same record again. A negative channel becomes
// 0.
void CStreamSettings::setCurrentChannel(int channel, bool keepOnShow)
{
    m_currentRow = channel < 0 ? 0 : channel;
    m_keepOnShow = keepOnShow;
    refillChannelList();
}

// Clearing leaves the list without a current row, so selecting m_currentRow afterwards counts as a
// change even when it is the same row as before. That signal is what runs onChannelChanged and
// loads the record.
void CStreamSettings::refillChannelList()
{
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
    }
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    for (int r = 0; r < count; ++r)
        m_list->addItem(tr("Channel%1").arg(r + 1));
    // A row beyond the last device selects nothing, so nothing is loaded.
    if (m_currentRow >= 0 && m_currentRow < count)
        m_list->setCurrentRow(m_currentRow);
}

// Leaves the channel list alone, so that another channel can still be picked when this one can't
// be edited.
void CStreamSettings::setEditable(bool on)
{
    for (const StreamControls* s : {&m_main, &m_extra})
        for (QComboBox* c : {s->resolution, s->quality, s->fps, s->streamCtrl, s->bitRate})
            c->setEnabled(on);
    m_ok->setEnabled(on);
}

// The row is the window number, and the window leads to the device. m_loaded falls first, so edits
// are ignored until the new record is in; m_device changes before the request, so late answers for
// the previous device are dropped.
void CStreamSettings::onChannelChanged(int row)
{
    if (row < 0)
        return;
    m_currentRow = row;
    m_loaded = false;
    m_firstFill = true;
    m_device = Tessel_Client_GetDeviceIDByWnd(row);
    std::memset(&m_deviceInfo, 0, sizeof m_deviceInfo);
    if (Tessel_Client_GetDeviceInfo(m_device, &m_deviceInfo) <= 0)
        return;
    // The order of the cases decides the message: a device with a nonzero DevFac is refused by
    // kind, even when it is offline.
    if (m_deviceInfo.DevFac != 0) {
        setEditable(false);
        showFancyMessage(tr("Onvif device is not support Channel Config!"));
    } else if (m_deviceInfo.LoginHandle > 0 && m_deviceInfo.Channel != 0) {
        setEditable(true);
        // Starts the request and returns; onResponseGetConfig reads the record when the answer
        // arrives.
        CClient::instance()->getDeviceConfig(m_device, 0, kEncodeConfigType, m_record.data(), kEncodeConfigSize,
                                             -1);
    } else if (m_deviceInfo.LoginHandle > 0) {
        setEditable(false);
        showFancyMessage(tr("NVR device is not support Channel Config!"));
    } else {
        setEditable(false);
        showFancyMessage(tr("The Device is not Online!"));
    }
}

// Turns the received record into control states. Answers for another device, channel or type are
// ignored.
void CStreamSettings::onResponseGetConfig(long device, int channel, int type, const char*, int size, int result)
{
    if (device != m_device || channel != 0 || type != kEncodeConfigType)
        return;
    // Sent before the result is checked, so listeners hear of failures as well.
    emit getStreamConfigResult(result);
    // A record of another size would make the fixed offsets below point at wrong fields, so it is
    // refused like a failed request and OK is disabled.
    if (size != kEncodeConfigSize || result < 1) {
        showFancyMessage(CClient::errorText(result));
        m_ok->setEnabled(false);
        return;
    }
    m_loaded = false;  // the selections below are the record's own
    m_ok->setEnabled(true);
    for (QWidget* w : m_staticEncodeRow)
        w->hide();
    // Must be set before formatOffset is used, since the offsets are counted from this entry.
    m_entry = 0;
    RecordView r = record();
    // Keeps the formats as they were loaded. The frame rate slots hand this copy to the library
    // next to the edited record.
    std::memcpy(m_reference.data(), m_record.data() + ENC_CHANNEL_ENTRY, m_reference.size());
    const int mainAt = formatOffset(0);

    // Every selection below is the record's own: no change slot acts until loaded.
    m_compression->clear();
    for (int k = 0; k < kCompressions; ++k)
        if (r.i32(ENC_COMPRESSION_FLAGS + 4 * k) != 0)
            m_compression->addItem(tr(kCodecNames[k]), k);
    // Codecs the device lacks are left out, so a list position is not a codec number; the number
    // travels as item data. If the record's codec is not offered, nothing is selected and
    // setConfig leaves the field alone.
    m_compression->setCurrentIndex(m_compression->findData(r.i32(mainAt + kFmtCompression)));

    for (int stream = 0; stream < 2; ++stream) {
        const StreamControls& s = controls(stream);
        const int at = formatOffset(stream);
        s.resolution->clear();
        const int chosen = r.i32(at + kFmtResolution);
        // List positions skip the resolutions that are not offered: with rows 0, 2 and 3 offered,
        // a stored 3 selects position 2. changeResolution counts back in the same way.
        for (int k = 0; k < kResolutionRows; ++k) {
            if (r.i32(resolutionFlagsOffset(stream) + 4 * k) == 0)
                continue;
            s.resolution->addItem(tr(EncodeRules::kResolutionTable[k].name));
            if (k == chosen)
                s.resolution->setCurrentIndex(s.resolution->count() - 1);
        }
        // Quality is stored from 1, the list counts from 0. A stored 0 gives -1, which selects
        // nothing.
        s.quality->setCurrentIndex(r.i32(at + kFmtQuality) - 1);
        // At least one rate is offered even if the device reports 0, and never more than
        // kFrameRateLimit.
        const int limit = qBound(1, r.i32(stream == 0 ? ENC_MAX_MAIN_FPS : ENC_MAX_EXTRA_FPS), kFrameRateLimit);
        s.fps->clear();
        for (int f = 1; f <= limit; ++f)
            s.fps->addItem(QString::number(f));
        // Shows the stored rate cut to the limit: 30 with a limit of 25 selects index 24, the
        // entry "25", and 0 selects "1". The record itself is not changed here.
        s.fps->setCurrentIndex(qBound(0, std::min(r.i32(at + kFmtFrameRate), limit) - 1, limit - 1));
        const int bitControl = r.i32(at + kFmtBitControl);
        s.streamCtrl->setCurrentIndex(bitControl == 0 ? 0 : 1);
        applyBitControl(stream, bitControl);
        s.iFrame->setCurrentIndex(r.i32(at + kFmtIFrame) - 2);
        s.video->setChecked(r.flag(at + kFmtVideo));
        s.audio->setChecked(r.flag(at + kFmtAudio));
    }
    // Set last: filling the lists above moves their current index, and with the flag up the change
    // slots would write those passing positions into the record.
    m_loaded = true;
}

// One of the two lists is active at a time: the bit rate for control 0, the quality for any other
// value.
void CStreamSettings::applyBitControl(int stream, int bitControl)
{
    const StreamControls& s = controls(stream);
    s.bitRate->setEnabled(bitControl == 0);
    s.quality->setEnabled(bitControl != 0);
}

void CStreamSettings::fillBitRates(int stream, const QVector<int>& values, int target)
{
    EncodeRules::fillBitRateList(controls(stream).bitRate, values, target);
}

// Fills a stream's bit rate list and picks the selected rate. Right after a load, with bit control
// 0, that is the rate stored in the record; otherwise it is the one the library found suitable.
void CStreamSettings::onUpdateQualifiedRate(long device, int, int stream, char* data)
{
    if (device != m_device)
        return;
    const QVector<int> values = EncodeRules::bitRates(data);
    const int s = stream == 0 ? 0 : 1;
    const int at = formatOffset(s);
    const RecordView r = record();
    const int target =
        r.i32(at + kFmtBitControl) == 0 && m_firstFill ? r.i32(at + kFmtBitRate) : EncodeRules::qualifiedRate(data);
    fillBitRates(s, values, target);
    // The extra stream's answer ends the first fill, so a main stream answer that comes before it
    // still selects its stored rate.
    if (s == 1)
        m_firstFill = false;
}

void CStreamSettings::onUpdateEncodeBitRateValue(long device, int, int stream, char* values, int target)
{
    if (device != m_device)
        return;
    fillBitRates(stream == 0 ? 0 : 1, EncodeRules::bitRates(values), target);
    // A changed main resolution waits here for its bit rates before the extra stream is adapted.
    // The flag is dropped afterwards, so one change leads to one recomputation.
    if (m_recomputePending) {
        recomputeExtra();
        m_recomputePending = false;
    }
}

// The library works from the record, not from the controls, so a slot has to write its field
// before it calls this.
void CStreamSettings::queryBitRates(int stream)
{
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(m_device, 0, m_record.data(), 0, stream, 0, 1);
}

// Finds the table row behind a list position by counting the offered rows: with rows 0, 2 and 3
// offered, position 1 is row 2. This holds as long as the flags in the record match the entries in
// the list.
void CStreamSettings::changeResolution(int stream, int position)
{
    if (!m_loaded || position < 0)
        return;
    RecordView r = record();
    int seen = 0;
    for (int k = 0; k < kResolutionRows; ++k) {
        if (r.i32(resolutionFlagsOffset(stream) + 4 * k) == 0)
            continue;
        if (seen++ == position) {
            r.setI32(formatOffset(stream) + kFmtResolution, k);
            queryBitRates(stream);
            if (stream == 0)
                m_recomputePending = true;
            return;
        }
    }
}

void CStreamSettings::onChangeCurrentIndexResolutionMain(int index) { changeResolution(0, index); }
void CStreamSettings::onChangeCurrentIndexResolutionExtra(int index) { changeResolution(1, index); }

// The list counts from 0 and the record from 1, so the first entry is stored as 1.
void CStreamSettings::onChangeCurrentIndexQualityMain(int index)
{
    if (!m_loaded || index < 0)
        return;
    record().setI32(formatOffset(0) + kFmtQuality, index + 1);
    queryBitRates(0);
}

void CStreamSettings::onChangeCurrentIndexQualityExtra(int index)
{
    if (!m_loaded || index < 0)
        return;
    record().setI32(formatOffset(1) + kFmtQuality, index + 1);
    queryBitRates(1);
}

// Unlike the other edits, a new frame rate is sent together with the reference copy, so that the
// library sees the stream's format before the change as well.
void CStreamSettings::onChangeCurrentIndexFPSMain(int index)
{
    if (!m_loaded || index < 0)
        return;
    record().setI32(formatOffset(0) + kFmtFrameRate, index + 1);
    Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(m_device, 0, m_record.data(), 0,
                                                                  m_reference.data(), 0, 0, 1);
}

void CStreamSettings::onChangeCurrentIndexFPSExtra(int index)
{
    if (!m_loaded || index < 0)
        return;
    record().setI32(formatOffset(1) + kFmtFrameRate, index + 1);
    // The extra stream's format follows the main one in the reference copy, one block further on.
    Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
        m_device, 0, m_record.data(), 0, m_reference.data() + ENC_STREAM_BLOCK_BYTES, 1, 0, 1);
}

// The list position is itself the stored value, 0 or 1. It also decides whether the bit rate or
// the quality list can be used.
void CStreamSettings::onChangeCurrentIndexStreamCtrlMain(int index)
{
    if (!m_loaded || index < 0)
        return;
    applyBitControl(0, index);
    record().setI32(formatOffset(0) + kFmtBitControl, index);
    queryBitRates(0);
}

void CStreamSettings::onChangeCurrentIndexStreamCtrlExtra(int index)
{
    if (!m_loaded || index < 0)
        return;
    applyBitControl(1, index);
    record().setI32(formatOffset(1) + kFmtBitControl, index);
    queryBitRates(1);
}

// Nothing to do at once: setConfig reads the chosen codec from the list.
void CStreamSettings::onChangeCurrentIndexCompressionMain(int) {}

// Adapts the extra stream to a changed main stream. It finds the resolutions and frame rates that
// still fit the encoder's remaining power, rebuilds the two lists from them and puts the stored
// extra format back as far as it fits.
void CStreamSettings::recomputeExtra()
{
    RecordView r = record();
    const int c = m_entry;
    const int mainAt = formatOffset(0), extraAt = formatOffset(1);
    const uint32_t budget = EncodeRules::freePowerFor(r, c);
    const uint32_t allowed = EncodeRules::deviceSubMask(r, c);
    // Gets the record itself, so the extra stream's fields are read after this call, not before.
    EncodeRules::clampSubResolution(r, c, allowed);
    const int mainRes = r.i32(mainAt + kFmtResolution);
    // Bit k stands for table row k, and both the device and the main resolution must allow it:
    // 1011 and 0110 in binary leave 0010, row 1 alone. A main resolution outside the table leaves
    // nothing.
    const uint32_t u =
        allowed & (RecordView::validIndex(mainRes, kResolutionRows) ? EncodeRules::kResolutionTable[mainRes].subMask : 0);
    const uint32_t remaining = EncodeRules::subStreamPower(r, c, budget);

    // The fit changes both numbers: a becomes the largest resolution to offer, b the highest frame
    // rate. A negative a means that no resolution fits.
    int a = r.i32(extraAt + kFmtResolution);
    int b = r.i32(extraAt + kFmtFrameRate);
    bool noRoom = false;
    if (RecordView::validIndex(a, kResolutionRows)) {
        EncodeRules::fitResolutionToPower(&a, &b, int32_t(remaining), EncodeRules::standardFrameRateCap(r));
        noRoom = a < 0;
    }
    b = qBound(0, b, kFrameRateLimit);

    const bool videoOn = m_extra.video->isChecked();
    for (QComboBox* w : {m_extra.resolution, m_extra.quality, m_extra.fps, m_extra.streamCtrl, m_extra.iFrame,
                         m_extra.bitRate})
        w->setEnabled(videoOn);
    // Must follow the loop, which enables the bit rate and the quality list together; this turns
    // one of them off again.
    if (videoOn)
        applyBitControl(1, r.i32(extraAt + kFmtBitControl));

    // The snapshot of the extra format; an extra stream the budget cannot
    // carry keeps its values and is offered no frame rate.
    const int snapRes = r.i32(extraAt + kFmtResolution);
    const int snapFps = r.i32(extraAt + kFmtFrameRate);
    const int snapCtrl = r.i32(extraAt + kFmtBitControl);
    const int snapQuality = r.i32(extraAt + kFmtQuality);
    const int snapIFrame = r.i32(extraAt + kFmtIFrame);
    // Past this point the stored resolution is a valid table row, so a was fitted and, unless
    // there is no room, can be used as a table index below.
    if (!RecordView::validIndex(snapRes, kResolutionRows))
        return;
    if (noRoom) {
        const QSignalBlocker blocker(m_extra.fps);
        m_extra.fps->clear();
        return;
    }

    // m_loaded is set by now, so the change slots would act. Without the blockers, the first item
    // added to an emptied list would be selected and written into the record as the operator's
    // choice.
    const QSignalBlocker b1(m_extra.resolution), b2(m_extra.fps), b3(m_extra.streamCtrl),
        b4(m_extra.quality), b5(m_extra.iFrame);
    m_extra.resolution->clear();
    for (int k = 0; k < kResolutionRows; ++k) {
        // Offered is what costs no more than the fitted resolution and is allowed by the mask. The
        // flags are rewritten along with the list, so that changeResolution finds the right row
        // later.
        const bool offered = pixels(k) <= pixels(a) && (u >> k & 1u);
        if (offered)
            m_extra.resolution->addItem(QString::fromLatin1(EncodeRules::kResolutionTable[k].name));
        r.setI32(ENC_EXTRA_RES_FLAGS + 4 * k, offered ? 1 : 0);
    }
    m_extra.fps->clear();
    for (int f = 1; f <= b; ++f)
        m_extra.fps->addItem(QString::number(f));

    // Stays -1 when the stored resolution is no longer offered: the list then shows no selection,
    // while the record keeps the value.
    int position = -1, seen = 0;
    for (int k = 0; k < kResolutionRows; ++k)
        if (r.i32(ENC_EXTRA_RES_FLAGS + 4 * k) != 0) {
            if (k == snapRes)
                position = seen;
            ++seen;
        }
    m_extra.resolution->setCurrentIndex(position);
    r.setI32(extraAt + kFmtResolution, snapRes);
    if (b >= 1) {
        // Lowers the frame rate to what fits: a stored 25 with b at 12 selects index 11 and stores
        // 12. With b at 0 the list stays empty and the stored rate is untouched.
        const int fps = std::max(1, std::min(snapFps, b));
        m_extra.fps->setCurrentIndex(fps - 1);
        r.setI32(extraAt + kFmtFrameRate, fps);
    }
    m_extra.streamCtrl->setCurrentIndex(snapCtrl == 0 ? 0 : 1);
    r.setI32(extraAt + kFmtBitControl, snapCtrl);
    m_extra.quality->setCurrentIndex(snapQuality - 1);
    r.setI32(extraAt + kFmtQuality, snapQuality);
    m_extra.iFrame->setCurrentIndex(snapIFrame - 2);
    r.setI32(extraAt + kFmtIFrame, snapIFrame);
}

// Audio follows video. Switching the video off remembers the audio state, clears it and locks the
// box; switching it on brings the remembered state back.
void CStreamSettings::onExtraVideoCheckStateChanged(int state)
{
    if (state == Qt::Checked) {
        m_extra.audio->setChecked(m_savedExtraAudio);
    } else {
        m_savedExtraAudio = m_extra.audio->isChecked();
        m_extra.audio->setChecked(false);
    }
    m_extra.audio->setEnabled(state == Qt::Checked);
}

void CStreamSettings::getConfig() {}

// Writes the fields that the change slots don't keep up to date, such as bit rate, codec and
// switches. Resolution, quality and frame rate are already in the record from their own slots.
void CStreamSettings::setConfig()
{
    RecordView r = record();
    for (int stream = 0; stream < 2; ++stream) {
        const StreamControls& s = controls(stream);
        const int at = formatOffset(stream);
        r.setI32(at + kFmtBitControl, s.streamCtrl->currentIndex());
        bool ok = false;
        // A text that is not a number, as in an empty list, is stored as 0.
        const int rate = s.bitRate->currentText().toInt(&ok);
        r.setI32(at + kFmtBitRate, ok ? rate : 0);
        r.setI32(at + kFmtIFrame, s.iFrame->currentIndex() + 2);
        r.setFlag(at + kFmtVideo, s.video->isChecked());
        r.setFlag(at + kFmtAudio, s.audio->isChecked());
    }
    if (m_compression->currentIndex() >= 0)
        r.setI32(formatOffset(0) + kFmtCompression, m_compression->currentData().toInt());
    // What is sent now becomes the format that later frame rate changes are compared with. It is
    // copied before the device has answered.
    std::memcpy(m_reference.data(), m_record.data() + ENC_CHANNEL_ENTRY, m_reference.size());
    CClient::instance()->setDeviceConfig(m_device, 0, kEncodeConfigType, m_record.data(), kEncodeConfigSize);
}

void CStreamSettings::onBtnOK() { setConfig(); }

void CStreamSettings::onBtnCancel() { close(); }

// -100 means that the device took the settings but needs a restart for them, so the operator is
// asked. Other results, good or bad, are shown as text.
void CStreamSettings::onResponseSetConfig(long device, int channel, int, int result)
{
    if (device != m_device || channel != 0)
        return;
    if (result == -100) {
        QMessageBox box(QMessageBox::Information, tr("information"),
                        tr("Configuring the device you need to set up after the restart to take effect, whether to "
                           "restart the device now?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        CTitleBar::install(&box);
        if (box.exec() == QMessageBox::Yes)
            Tessel_Client_RebootDevice(m_device);
        return;
    }
    showFancyMessage(CClient::errorText(result));
}
