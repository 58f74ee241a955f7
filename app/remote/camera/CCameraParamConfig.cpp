/*
 * Builds a page of camera picture settings and moves them between its controls and a device
 * record. Most settings are tied to record offsets by the field list at the end of the
 * constructor; the shutter list, exposure time range and slow shutter need conversion, so
 * prepareForm, fillForm and storeForm handle them by hand. prepareForm must rebuild the exposure
 * list before an index from the record is selected in it, and fillForm reads indexes and slider
 * values already set. storeForm relies on the sorted times prepareForm left in m_shutters. The
 * slots keep dependent labels and edits in step and find them by object name.
 */
#include "CCameraParamConfig.h"

#include <algorithm>
#include <functional>

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "ConfigRecordSizes.h"
#include "FormFit.h"

namespace {

// The object name is the key by which the field list and the findChild calls reach the control, so
// a renamed box must be renamed there too. The list order matters as well, because boxes are bound
// by index.
QComboBox* combo(QWidget* page, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(page);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // never narrower than its longest text
    return c;
}

// A name is needed just for labels that are looked up later, to change their text or hide them;
// the others stay anonymous.
QLabel* label(QWidget* page, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, page);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// The pattern limits what can be typed, while text set from code bypasses the validator. The
// validator is a child of the edit and is deleted with it.
QLineEdit* edit(QWidget* page, const char* name, const QString& pattern)
{
    auto* e = new QLineEdit(page);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setMaximumWidth(100);
    return e;
}

// The range is set before the start value because QSlider clamps a value to the range in force at
// that moment.
QSlider* slider(QWidget* page, const char* name, int low, int high, int start)
{
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    s->setValue(start);
    return s;
}

// Milliseconds with up to three decimals, or 100.
const QString kTimePattern = QStringLiteral("100|([0-9]{0,2}[.][0-9]{1,3})");
// The level fields hold unsigned 32-bit numbers: up to ten digits.
const QString kLevelPattern = QStringLiteral("[0-9]{0,10}");

// The widgets that make up the time range beside the exposure mode: "Time", lower edit, dashes,
// upper edit, "ms". onCurrentIndexChangedScene shows and hides them together; the "Exposure Mode"
// caption and its box are left out so that they stay visible.
const char* const kExposureRow[] = {"label_5", "lineEditExposureModeTimeLower", "label_3",
                                    "lineEditExposureModeTimeUpper", "label_4"};

}  // namespace

// Creates the controls, lays them out, connects the slots and last declares which control belongs
// to which record offset. The controls must exist under their object names before a slot or a fill
// looks for them.
CCameraParamConfig::CCameraParamConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CCameraParamConfig"));
    setConfigBuffer(kType, configRecordSize(kType));
    resize(655, 422);

    const QStringList offOn{tr("OFF"), tr("ON")};
    // Each text equals its index, so the level shown is also the index the two NT level boxes are
    // bound by.
    const QStringList levels{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    // "Auto" is a placeholder for index 0; prepareForm adds the manual shutter times after it once
    // a record is there.
    auto* exposure = combo(this, "comboBoxExposureMode", {tr("Auto")});
    auto* lower = edit(this, "lineEditExposureModeTimeLower", kTimePattern);
    auto* upper = edit(this, "lineEditExposureModeTimeUpper", kTimePattern);
    auto* agc = combo(this, "comboBoxAGC", offOn);
    auto* wide = combo(this, "comboBoxWideDynamic", offOn);
    auto* dnc = slider(this, "horizontalSliderDNCThreshold", 10, 50, 20);
    auto* ae = slider(this, "horizontalSliderAESensitivity", 1, 10, 5);
    // Takes its first text from the slider itself, since the valueChanged connection is made
    // further down and the start value has already been set.
    auto* dncValue = label(this, QString::number(dnc->value()), "label_13");
    auto* aeValue = label(this, QString::number(ae->value()), "label_14");

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The outer position is the grid row and the inner one the column, so inserting a widget in a
    // row shifts those after it one column right.
    const QVector<QVector<QWidget*>> rows{
        {label(this, tr("Exposure Mode")), exposure, label(this, tr("Time"), "label_5"), lower,
         label(this, QStringLiteral("--"), "label_3"), upper, label(this, tr("ms"), "label_4")},
        {label(this, tr("Day/Night Mode")),
         combo(this, "comboBoxDayNightMode", {tr("Auto"), tr("Multicolor"), tr("BlackWhite")})},
        {label(this, tr("Scene Mode")), combo(this, "comboBoxSceneMode", {tr("Auto"), tr("Indoor"), tr("Outdoor")}),
         label(this, tr("Video Profile")),
         combo(this, "comboBoxVideoProfile", {tr("Style1"), tr("Style2"), tr("Style3")})},
        {label(this, tr("Day NT Level")), combo(this, "comboBoxDayNTLevel", levels), label(this, tr("Night NT Level")),
         combo(this, "comboBoxNightNTLevel", levels)},
        {label(this, tr("AGC")), agc, label(this, tr("Upper")), edit(this, "lineEditAGCUpper", kLevelPattern)},
        {label(this, tr("Wide Dynamic")), wide, label(this, tr("Upper")),
         edit(this, "lineEditWideDynamicUpper", kLevelPattern)},
        {label(this, tr("Slow shutter")),
         combo(this, "comboBoxSlowShutter", {tr("None"), tr("Low"), tr("Middle"), tr("Strong")}),
         label(this, tr("AE Reference")), edit(this, "lineEditAEReference", kLevelPattern),
         label(this, tr("(Default 50)"))},
        {label(this, tr("DNC Threshold")), dnc, dncValue, label(this, tr("AE Sensitivity")), ae, aeValue},
        {label(this, tr("IR_CUT")), combo(this, "comboBoxIRCUT", {tr("SyncSwitch"), tr("AutoSwitch")})},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(rows[r][c], r, c);
    // The longest row fills columns 0 to 6. The empty column 7 takes the spare width, which keeps
    // the controls together on the left.
    grid->setColumnStretch(7, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    // QT_TR_NOOP only marks the captions for the translation tools; the translation itself happens
    // through tr(s.text) in the loop. Each inner array becomes one horizontal line of OFF/ON
    // boxes.
    const struct {
        const char* text;
        const char* box;
    } switches[2][3] = {
        {{QT_TR_NOOP("Backlight"), "comboBoxBlacklight"},
         {QT_TR_NOOP("Mirror"), "comboBoxMirror"},
         {QT_TR_NOOP("Anti flashing"), "comboBoxAntiFlashing"}},
        {{QT_TR_NOOP("Auto Iris"), "comboBoxAutoIris"},
         {QT_TR_NOOP("Flip"), "comboBoxFlip"},
         {QT_TR_NOOP("IR Swap"), "comboBoxIRSwap"}},
    };
    for (const auto& line : switches) {
        auto* row = new QHBoxLayout;
        for (const auto& s : line) {
            row->addWidget(label(this, tr(s.text)));
            QComboBox* box = combo(this, s.box, offOn);
            box->setMinimumWidth(70);  // "OFF" whole under the skin's padding
            row->addWidget(box);
        }
        row->addStretch();
        outer->addLayout(row);
    }
    outer->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* apply = formToolButton(this, "toolButtonApply", tr("Apply"));
    auto* ok = formToolButton(this, "toolButtonOK", tr("OK"));
    auto* cancel = formToolButton(this, "toolButtonCancel", tr("Cancel"));
    for (QToolButton* b : {apply, ok, cancel}) {
        b->setFixedSize(80, 35);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    hideOwnButtons(apply, ok, cancel);
    // As wide and tall as its texts need, never squeezed: the form's own
    // 422 pixels of height are more than the function dialog's tab holds.
    setMinimumSize(minimumSizeHint());

    connect(dnc, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedDNCT);
    connect(ae, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedAE);
    // Despite the slot's name it follows the exposure mode box; the scene mode box has no slot.
    connect(exposure, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCameraParamConfig::onCurrentIndexChangedScene);
    connect(agc, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CCameraParamConfig::onCurrentIndexAGC);
    connect(wide, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCameraParamConfig::onCurrentIndexWideDynamic);

    // A value a combo box does not offer stays in the record (keepWhenUnset).
    setFields({
        RecordField::comboIndex("comboBoxExposureMode", kExposureMode).keepWhenUnset(),
        RecordField::comboIndex("comboBoxSceneMode", kSceneMode).keepWhenUnset(),
        RecordField::comboIndex("comboBoxBlacklight", kBacklight).keepWhenUnset(),
        RecordField::comboIndex("comboBoxAutoIris", kAutoIris).keepWhenUnset(),
        RecordField::comboIndex("comboBoxDayNightMode", kDayNightMode).keepWhenUnset(),
        RecordField::comboIndex("comboBoxAGC", kAgcMode).keepWhenUnset(),
        RecordField::lineNumber("lineEditAGCUpper", kAgcLevel, NumberParse::Unsigned),
        RecordField::lineNumber("lineEditAEReference", kAeReference, NumberParse::Unsigned),
        RecordField::comboIndex("comboBoxWideDynamic", kWideDynamicMode).keepWhenUnset(),
        RecordField::lineNumber("lineEditWideDynamicUpper", kWideDynamicLevel, NumberParse::Unsigned),
        RecordField::comboIndex("comboBoxIRCUT", kIrCutMode).keepWhenUnset(),
        RecordField::comboIndex("comboBoxDayNTLevel", kDayNtLevel).keepWhenUnset(),
        RecordField::comboIndex("comboBoxNightNTLevel", kNightNtLevel).keepWhenUnset(),
        RecordField::number("horizontalSliderDNCThreshold", kDncThreshold),
        RecordField::number("horizontalSliderAESensitivity", kAeSensitivity),
        RecordField::comboIndex("comboBoxAntiFlashing", kAntiFlashing).keepWhenUnset(),
        RecordField::comboIndex("comboBoxFlip", kFlip).keepWhenUnset(),
        RecordField::comboIndex("comboBoxMirror", kMirror).keepWhenUnset(),
        RecordField::comboIndex("comboBoxIRSwap", kIrSwap).keepWhenUnset(),
        RecordField::comboIndex("comboBoxVideoProfile", kVideoProfile).keepWhenUnset(),
    });
}

// Turns an exposure time into a fraction of a second, dropping decimals: 1000 microseconds give
// "_1/1000", 3000 give "_1/333". Zero is caught before the division and shows as "_1/0".
QString CCameraParamConfig::shutterText(uint32_t microseconds)
{
    const int perSecond = microseconds == 0 ? 0 : int(1000000.0 / double(microseconds));
    return tr("HandOper") + QStringLiteral("_1/") + QString::number(perSecond);
}

// Rebuilds the exposure list from the shutter times in the record. Item 0 is "Auto" and item i + 1
// stands for m_shutters[i]: times read as 1000, 20000, 4000 become 20000, 4000, 1000, so index 2
// is 4000 microseconds, shown as 1/250.
void CCameraParamConfig::prepareForm(const RecordView& r)
{
    qDebug("Update CameraParam Config");
    // The shutter times, longest first: the exposure mode counts its items in
    // this order. The record keeps the device's order until the operator
    // picks an exposure mode; a save then sends the list sorted with it.
    const int count = r.count(kShutterCount, kShutterRoom);
    // Emptied first, so a second filling doesn't append to the times of the previous record.
    m_shutters.clear();
    for (int i = 0; i < count; ++i)
        m_shutters.append(r.u32(kShutterTimes + 4 * i));
    std::stable_sort(m_shutters.begin(), m_shutters.end(), std::greater<uint32_t>());
    auto* exposure = findChild<QComboBox*>(QStringLiteral("comboBoxExposureMode"));
    // Clearing and refilling emits currentIndexChanged, with -1 and then 0 when "Auto" goes in, so
    // the time row is hidden and shown again through its slot before the record's own index is
    // applied.
    exposure->clear();
    exposure->addItem(tr("Auto"));
    int longest = 0;
    for (uint32_t time : m_shutters) {
        exposure->addItem(shutterText(time));
        longest = std::max(longest, exposure->itemText(exposure->count() - 1).size());
    }
    // The device's shutter times ("HandOper_1/1000") shown whole: sized by
    // the longest in characters, which leaves the style's margins room.
    exposure->setMinimumContentsLength(longest);
}

// Fills what the field list can't express, then brings the dependent widgets in line. The plain
// fields must already be in their controls, because the calls at the end read the current indexes
// and slider values.
void CCameraParamConfig::fillForm(const RecordView& record)
{
    auto* lower = findChild<QLineEdit*>(QStringLiteral("lineEditExposureModeTimeLower"));
    auto* upper = findChild<QLineEdit*>(QStringLiteral("lineEditExposureModeTimeUpper"));
    const int32_t low = record.i32(kExposureTimeMin), high = record.i32(kExposureTimeMax);
    // When both limits are zero the edits show 0 to 80.0 ms instead. This changes the display
    // alone: the record keeps its zeros until storeForm has a reason to write the range.
    if (low == 0 && high == 0) {
        lower->setText(QStringLiteral("0"));
        upper->setText(QStringLiteral("80.0"));
    } else {
        // The record holds microseconds and the edits milliseconds, so 12345 shows as "12.345".
        // Three decimals keep every microsecond, and asprintf writes a dot in any locale, which
        // toFloat expects when storing.
        lower->setText(QString::asprintf("%0.3f", double(low) / 1000));
        upper->setText(QString::asprintf("%0.3f", double(high) / 1000));
    }
    // The slow-shutter levels are stored doubled.
    auto* slow = findChild<QComboBox*>(QStringLiteral("comboBoxSlowShutter"));
    // Shifting while the value is still unsigned keeps the result within int and never negative. A
    // stored 4 gives index 2, "Middle"; a stored 8 gives 4, which is past the last item and leaves
    // the box without a selection.
    const int level = int(record.u32(kSlowShutter) >> 1);
    slow->setCurrentIndex(level < slow->count() ? level : -1);
    // Rows and edits that follow a combo box even when its index did not change.
    onCurrentIndexChangedScene(findChild<QComboBox*>(QStringLiteral("comboBoxExposureMode"))->currentIndex());
    // A box that already stands at index 0 emits no signal when the record also says OFF, and the
    // edit would stay enabled as it was created. The direct call covers that case.
    onCurrentIndexAGC(findChild<QComboBox*>(QStringLiteral("comboBoxAGC"))->currentIndex());
    onCurrentIndexWideDynamic(findChild<QComboBox*>(QStringLiteral("comboBoxWideDynamic"))->currentIndex());
    onSliderValueChangedDNCT(findChild<QSlider*>(QStringLiteral("horizontalSliderDNCThreshold"))->value());
    onSliderValueChangedAE(findChild<QSlider*>(QStringLiteral("horizontalSliderAESensitivity"))->value());
}

// Writes back what fillForm and prepareForm converted, and only where the operator changed
// something, so that rounding or a default shown in place of zeros doesn't alter an untouched
// record.
void CCameraParamConfig::storeForm(RecordView& record)
{
    auto* exposure = findChild<QComboBox*>(QStringLiteral("comboBoxExposureMode"));
    // The exposure index counts in sorted order, so a newly picked index means the right time only
    // if the sorted list goes into the record with it. The loop rewrites as many entries as were
    // read and leaves the count alone.
    if (!showsAsFilled(exposure))
        for (int i = 0; i < m_shutters.size(); ++i)
            record.setU32(kShutterTimes + 4 * i, m_shutters[i]);
    // The time range belongs to automatic exposure: written while the exposure
    // mode is "Auto" (the only time its edits are shown) once the operator
    // changed it or the mode, else kept as read.
    auto* lower = findChild<QLineEdit*>(QStringLiteral("lineEditExposureModeTimeLower"));
    auto* upper = findChild<QLineEdit*>(QStringLiteral("lineEditExposureModeTimeUpper"));
    // The two limits are written as a pair: changing one edit, or returning to "Auto" from a
    // manual time, stores both from the texts shown.
    if (exposure->currentIndex() == 0 && !(showsAsFilled(exposure) && showsAsFilled(lower) && showsAsFilled(upper))) {
        const auto micro = [this](const char* name) {
            const float ms = findChild<QLineEdit*>(QLatin1String(name))->text().toFloat();
            // The cast cuts off decimals, and a float can lie slightly below the number typed,
            // which would lose a microsecond. Adding 0.0001 ms, a tenth of a microsecond, prevents
            // this: 12.345 becomes about 12345.1 and is stored as 12345.
            return int32_t((double(ms) + 0.0001) * 1000);
        };
        record.setI32(kExposureTimeMin, micro("lineEditExposureModeTimeLower"));
        record.setI32(kExposureTimeMax, micro("lineEditExposureModeTimeUpper"));
    }
    auto* slowShutter = findChild<QComboBox*>(QStringLiteral("comboBoxSlowShutter"));
    const int slow = slowShutter->currentIndex();
    // Index -1 means the record held a level the box doesn't offer; without the check it would be
    // stored as -2. Otherwise the index is doubled again, so "Strong", index 3, is stored as 6. An
    // odd value such as 3 shows as "Low" and survives while the box is untouched.
    if (slow >= 0 && !showsAsFilled(slowShutter))
        record.setI32(kSlowShutter, slow * 2);
}

// Shows the slider's number in the label beside it. Also called from fillForm, since valueChanged
// stays silent when the record holds the value already set.
void CCameraParamConfig::onSliderValueChangedDNCT(int value)
{
    findChild<QLabel*>(QStringLiteral("label_13"))->setText(QString::number(value));
}

void CCameraParamConfig::onSliderValueChangedAE(int value)
{
    findChild<QLabel*>(QStringLiteral("label_14"))->setText(QString::number(value));
}

// Shows the time range for index 0, "Auto", and hides it for a manual shutter time as well as for
// -1, when nothing is selected.
void CCameraParamConfig::onCurrentIndexChangedScene(int index)
{
    for (const char* name : kExposureRow)
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(index == 0);
}

// Only index 0, OFF, disables the upper level. With -1, when the record's mode is not one the box
// offers, the edit stays usable.
void CCameraParamConfig::onCurrentIndexAGC(int index)
{
    findChild<QLineEdit*>(QStringLiteral("lineEditAGCUpper"))->setEnabled(index != 0);
}

// Same rule as for AGC: OFF greys the level out but leaves its text in place, so switching back to
// ON brings the number back into use.
void CCameraParamConfig::onCurrentIndexWideDynamic(int index)
{
    findChild<QLineEdit*>(QStringLiteral("lineEditWideDynamicUpper"))->setEnabled(index != 0);
}
