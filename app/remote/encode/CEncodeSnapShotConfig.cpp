/*
 * Offers the snapshot resolution, quality and interval of one encode record and ties each list to
 * a 32-bit field in channel 0's first stream block. The constructor builds the widgets and
 * registers the fields; prepareForm refills the lists from the record at hand, because the choices
 * depend on its video standard, mask and stored resolution, and on the current device's type.
 * Filtering shifts list positions, so each item carries the record's own value as its data, and
 * the fields match on that data instead of the position.
 */
#include "CEncodeSnapShotConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "EncodeRules.h"
#include "FormFit.h"

using namespace EncodeRules;

namespace {

constexpr int kBlock = ENC_STREAM_BLOCK(0, 0);
constexpr int kResolutionAt = kBlock + kResolution;
constexpr int kQualityAt = kBlock + kQuality;
constexpr int kIntervalAt = kBlock + kFrameRate;  // > 0: pictures a second; < 0: seconds between pictures

struct Entry {
    const char* name;
    uint32_t cost;
};
// Entries 0-4 under PAL, then under NTSC; 5-18 are the same under both.
const Entry kPal[5] = {
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "D1(704x576)"), 405504},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "HD1(704x288)"), 202752},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "BCIF(352x576)"), 202752},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "CIF(352x288)"), 101376},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "QCIF(176x144)"), 25344}};
// Keeps the order of kPal, so an index means the same format under both standards and only the
// text and cost differ. Both arrays need the same length for the choice between them in
// resolutionTable.
const Entry kNtsc[5] = {
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "D1(704x480)"), 337920},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "HD1(704x240)"), 168960},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "BCIF(352x480)"), 168960},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "CIF(352x240)"), 84480},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "QCIF(176x120)"), 21120}};
// Entry k here is resolution k + 5 of the record and bit k + 5 of the snapshot mask, so 720P, the
// seventh entry, is resolution 11. New formats belong at the end; one put in the middle would
// renumber those after it.
const Entry kCommon[CEncodeSnapShotConfig::kEntries - 5] = {
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "VGA(640x480)"), 307200},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "QVGA(320x240)"), 76800},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "SVCD(480x480)"), 230400},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "QQVGA(160x128)"), 20480},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "ND1(240*192)"), 46080},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "960H(928*576)"), 533376},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "720P(1280*720)"), 921600},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "1.3M(1280*960)"), 1228800},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "UXGA(1600*1200)"), 1920000},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "1080P(1920*1080)"), 2073600},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "WUXGA(1920*1200)"), 2304000},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "2.5M(2048*1287)"), 2635776},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "3M(2048*1536)"), 3145728},
    {QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "5M(2592*1944)"), 5271552}};

// The interval list of a device type: (text, item data) pairs.
QVector<QPair<QString, int>> intervals(int deviceType)
{
    // The data follows the sign rule of kIntervalAt. Half a second is stored as 2 pictures a
    // second and one second as 1; from two seconds on the seconds are stored negated, so "5"
    // becomes -5. Device type 2 gets whole seconds from 5 to 120 and then steps of 300 up to 3600,
    // 128 items in all.
    QVector<QPair<QString, int>> items;
    if (deviceType == 2) {
        for (int s = 5; s <= 120; ++s)
            items.append({QString::number(s), -s});
        for (int s = 300; s <= 3600; s += 300)
            items.append({QString::number(s), -s});
    } else {
        items.append({QStringLiteral("0.5"), 2});
        items.append({QStringLiteral("1"), 1});
        for (int s = 2; s <= 5; ++s)
            items.append({QString::number(s), -s});
    }
    return items;
}

}  // namespace

QVector<CEncodeSnapShotConfig::SnapshotResolution> CEncodeSnapShotConfig::resolutionTable(int videoStandard)
{
    // The five entries of the standard must go in first: a row's position in the result is the
    // value stored in the record and the bit tested in the mask. The names are translated on each
    // call, so the table follows the language in force.
    QVector<SnapshotResolution> table;
    for (const Entry& e : videoStandard != 0 ? kNtsc : kPal)
        table.append({tr(e.name), e.cost});
    for (const Entry& e : kCommon)
        table.append({tr(e.name), e.cost});
    return table;
}

CEncodeSnapShotConfig::CEncodeSnapShotConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setConfigBuffer(kType, configRecordSize(kType));
    setObjectName(QStringLiteral("CEncodeSnapShotConfig"));
    resize(389, 214);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(40, 40, 0, 0);
    const char* const labels[][2] = {{"label", QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Resolution")},
                                     {"label_2", QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Quality")},
                                     {"label_3", QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Snap Interval")}};
    const char* const lists[] = {"comboBoxResolution", "comboBoxQuality", "comboBoxInterval"};
    for (int row = 0; row < 3; ++row) {
        auto* l = new QLabel(tr(labels[row][1]), this);
        l->setObjectName(QLatin1String(labels[row][0]));
        grid->addWidget(l, row, 0);
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(lists[row]));
        c->setFixedWidth(100);
        growToFit({c});
        grid->addWidget(c, row, 1);
    }
    auto* unit = new QLabel(tr("S"), this);
    unit->setObjectName(QStringLiteral("label_4"));
    grid->addWidget(unit, 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    // Longer translated texts may raise the minimum above 389 by 214, but it does not fall below
    // that size.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(389, 214)));
    // A resolution, quality or interval the lists do not offer shows none and stays in the record.
    setFields({
        RecordField::comboData("comboBoxResolution", kResolutionAt),
        RecordField::comboData("comboBoxQuality", kQualityAt),
        RecordField::comboData("comboBoxInterval", kIntervalAt),
    });
}

void CEncodeSnapShotConfig::prepareForm(const RecordView& record)
{
    // Standard, mask and bound are read anew on each call, so the lists always match the record
    // passed in.
    const QVector<SnapshotResolution> table = resolutionTable(record.i32(ENC_FRAME_STANDARD));
    // The second mask counts when the first is 0. With both at 0 no resolution is offered.
    uint32_t mask = record.u32(ENC_SNAPSHOT_MASK_A);
    if (mask == 0)
        mask = record.u32(ENC_SNAPSHOT_MASK_B);
    const int stored = record.i32(kResolutionAt);
    // A stored resolution outside the table bounds nothing: the mask alone decides.
    const bool known = RecordView::validIndex(stored, kEntries);
    auto* resolution = findChild<QComboBox*>(QStringLiteral("comboBoxResolution"));
    resolution->clear();
    // The test of known comes first so that table[stored] is not read with an index outside the
    // table. Under PAL with CIF stored (3, cost 101376) and a mask of 31, bits 0 to 4 are allowed,
    // but D1, HD1 and BCIF cost more, which leaves CIF and QCIF. Equal cost passes: a stored HD1
    // still offers BCIF.
    for (int i = 0; i < kEntries; ++i)
        if ((!known || table[i].cost <= table[stored].cost) && (mask >> i & 1u))
            resolution->addItem(table[i].name, i);

    auto* quality = findChild<QComboBox*>(QStringLiteral("comboBoxQuality"));
    quality->clear();
    // The record counts qualities from 1, so "Worst" is stored as 1 and "Best" as 6.
    for (int q = 0; q < kQualities; ++q)
        quality->addItem(tr(kQualityNames[q]), q + 1);

    auto* interval = findChild<QComboBox*>(QStringLiteral("comboBoxInterval"));
    interval->clear();
    for (const auto& item : intervals(g_currentDevice.deviceType))
        interval->addItem(item.first, item.second);
}
