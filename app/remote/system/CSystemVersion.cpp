/*
 * Lays out a grid of captions and value labels and fills the values from a version record read at
 * fixed byte offsets. The version text is bound through the field table given to setFields, while
 * fillForm computes the other values. Both ways reach a label by its object name, so a name
 * changed in the constructor has to be changed where it is filled too.
 */
#include "CSystemVersion.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QtGlobal>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"

namespace {

constexpr int kVersionType = 1;

// The record as the page reads it.
constexpr int kVersionText = 0;
constexpr int kChannels = 64;
// Added to kChannels for the "Record Channels" label: 16 and 4 show as 20. The sum is made in 64
// bits, so two large values cannot overflow.
constexpr int kExtraChannels = 68;
constexpr int kAlarmIn = 72;
constexpr int kAlarmOut = 76;
// Shown divided by 60 with the remainder dropped: 125 appears as 2, and 59 as 0.
constexpr int kRunningTime = 80;
// Three 32-bit values at 84, 88 and 92. The next offset read is 100, so bytes 96 to 99 are
// skipped.
constexpr int kBuildDate = 84;  // year, month, day
constexpr int kBuildTime = 100;  // hour, minute, second
constexpr int kNatState = 116;
constexpr int kNatText = 120;
constexpr int kCloudId = 184;
// The texts from kNatText on lie end to end: 120 + 64 = 184, 184 + 128 = 312, and this one ends at
// 440, the furthest byte the page reads.
constexpr int kCloudServer = 312;
constexpr int kShortText = 64;
constexpr int kLongText = 128;

}  // namespace

CSystemVersion::CSystemVersion(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CSystemVersion"));
    setWindowTitle(QStringLiteral("CSystemVersion"));
    resize(621, 454);
    setConfigBuffer(kVersionType, configRecordSize(kVersionType));
    setReadOnly(true);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(20);
    grid->setContentsMargins(40, 40, 40, 40);
    // Returns the label so that a row can be hidden in the same statement that adds it.
    auto addLabel = [this, grid](const char* name, const QString& text, int row, int column) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);  // device texts are never markup
        grid->addWidget(label, row, column);
        return label;
    };
    addLabel("label", tr("Version"), 0, 0);
    addLabel("labelVersionInfo", QString(), 0, 1);
    auto* update = new QToolButton(this);
    update->setObjectName(QStringLiteral("BtnUpdate"));
    update->setFixedSize(25, 25);
    update->setIconSize(QSize(25, 25));
    update->hide();
    grid->addWidget(update, 0, 2);
    addLabel("labelMVProgress", QStringLiteral("100%"), 0, 3)->hide();
    addLabel("label_4", tr("Cloud ID"), 1, 0);
    addLabel("labelCloudID", QString(), 1, 1);
    addLabel("label_2", tr("Build Time"), 2, 0);
    addLabel("labelBuilTimeInfo", QString(), 2, 1);
    addLabel("label_3", tr("Run Status"), 3, 0);
    addLabel("labelRunStatusInfo", QString(), 3, 1);
    addLabel("label_6", tr("Record Channels"), 4, 0);
    addLabel("labelRecordChansInfo", QString(), 4, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 4);
    // This row stays hidden because the expansion channels are already counted in the "Record
    // Channels" value.
    addLabel("label_7", tr("Expansion Channels"), 5, 0)->hide();
    addLabel("labelExChansInfo", QString(), 5, 1)->hide();
    addLabel("label_8", tr("Alarm In Channels"), 6, 0);
    addLabel("labelAlarmInChannels", QString(), 6, 1);
    addLabel("label_9", tr("Alarm Out Channels"), 7, 0);
    addLabel("labelAlarmOutChannels", QString(), 7, 1);
    addLabel("label_5", tr("Nat Status"), 8, 0);
    addLabel("labelNatStatus", QString(), 8, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 4);
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    ok->setMinimumSize(80, 35);
    ok->hide();
    grid->addWidget(ok, 10, 4);
    connect(ok, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);

    setFields({
        RecordField::label("labelVersionInfo", kVersionText, kShortText, TextCodec::Latin1),
    });
}

// An unknown state gives an empty string, so the NAT label then ends with the slash that follows
// the device's own text.
QString CSystemVersion::natStateText(int state)
{
    switch (state) {
    case 0: return tr("Disabled");
    case 1: return tr("Detecting DNS");
    case 2: return tr("Connecting");
    case 3: return tr("Connected");
    default: return QString();
    }
}

// The NAT label is built with the two-argument form of arg, which replaces both markers in one
// pass, so a "%2" inside the device's text is left as it is.
void CSystemVersion::fillForm(const RecordView& r)
{
    qDebug("Update System Version");
    auto set = [this](const char* name, const QString& text) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setText(text);
    };
    // A zeroed record gives year 0, month 0, day 0, which is no valid date, so the build time
    // stays empty although 00:00:00 is a valid time.
    const QDate date(r.i32(kBuildDate), r.i32(kBuildDate + 4), r.i32(kBuildDate + 8));
    const QTime time(r.i32(kBuildTime), r.i32(kBuildTime + 4), r.i32(kBuildTime + 8));
    set("labelBuilTimeInfo", date.isValid() && time.isValid()
                                 ? QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                 : QString());
    set("labelRunStatusInfo", QString::number(r.i32(kRunningTime) / 60));
    set("labelRecordChansInfo", QString::number(qint64(r.i32(kChannels)) + r.i32(kExtraChannels)));
    set("labelExChansInfo", QStringLiteral("0"));
    set("labelAlarmInChannels", QString::number(r.i32(kAlarmIn)));
    set("labelAlarmOutChannels", QString::number(r.i32(kAlarmOut)));
    // The server text decides the source, not the identifier: when it is empty the serial held for
    // the current device is shown, read within the size of its array; otherwise the record's own
    // identifier is shown.
    const QString cloud = r.text(kCloudServer, kLongText).isEmpty()
                              ? RecordView(g_currentDevice.cloudSerial, int(sizeof g_currentDevice.cloudSerial))
                                    .text(0, int(sizeof g_currentDevice.cloudSerial))
                              : r.text(kCloudId, kLongText);
    set("labelCloudID", cloud);
    set("labelNatStatus", QStringLiteral("%1/%2")
                              .arg(r.text(kNatText, kShortText, TextCodec::Latin1), natStateText(r.i32(kNatState))));
}
