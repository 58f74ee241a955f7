/*
 * Builds the form for record type 29 largely from tables: a row of kLeftRows gives an edit its
 * object name, its label, its offset in the record and the way its value is stored. While the
 * constructor lays the widgets out it gathers two lists, the record fields and the names of the
 * inputs that follow the enable box, and hands both over at its end with setFields and
 * bindEnableSwitch. The base class fills and saves through those fields. prepareForm adapts the
 * length limits of the text edits to the record that is about to be shown.
 */
#include "CNetLocalSDKPlatformConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// Bytes in a text field of the record. The four texts lie back to back: 8, 40, 72 and 104 are 32
// apart, and the last one ends at 136, where the IP field starts. A wider value would make a text
// run into its neighbour.
constexpr int kTextWidth = 32;
constexpr int kTypedLength = 16;  // what the operator may type into a text box
// The position in this list is the value stored at offset 4, from 0 for ISP_AUTO to 5 for
// ISP_USER. Add new entries at the end, since an insertion would change the meaning of the values
// after it.
const char* const kIsps[] = {
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_AUTO"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_TELCOM"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_UNIONCOM"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_CNC"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_MOBILE"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_USER"),
};
// The left column below the operator, top to bottom; texts are at most 16 characters.
enum class Input { Text, Address, Port };
// The rows stand in screen order, not in record order: Port comes first with offset 140,
// NetService last with offset 8. Rows can be moved freely as long as each keeps its own offset.
const struct { const char* name; const char* text; int offset; Input input; } kLeftRows[] = {
    {"lineEditPort", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "Port"), 140, Input::Port},
    {"lineEditID", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ID"), 40, Input::Text},
    {"lineEditUserName", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "UserName"), 72, Input::Text},
    {"lineEditPassword", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "Password"), 104, Input::Text},
    {"lineEditIP", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "IP"), 136, Input::Address},
    {"lineEditNetService", QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "NetService"), 8, Input::Text},
};

// A group box of two hidden radio buttons, `first` and `second`.
QGroupBox* addHiddenChoice(QWidget* form, const QString& title, const char* first, const char* second,
                           const QString& prefix)
{
    auto* box = new QGroupBox(title, form);
    // Its buttons are hidden, so the title alone gives the box its width.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(title) + 4 * box->fontMetrics().averageCharWidth());
    auto* layout = new QHBoxLayout(box);
    for (const char* text : {first, second}) {
        auto* radio = new QRadioButton(QLatin1String(text), box);
        // The prefix keeps the names of the two groups apart, as both have a UDP and a TCP button:
        // "radioMedia" and "UDP" give "radioMediaUDP". The constructor lists these full names for
        // the enable switch, so prefix, text and list must change together.
        radio->setObjectName(prefix + QLatin1String(text));
        radio->hide();
        layout->addWidget(radio);
    }
    return box;
}
}  // namespace

CNetLocalSDKPlatformConfig::CNetLocalSDKPlatformConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "CNetLocalSDKPlatformConfig"), 688, 372);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    grid->addWidget(new QLabel(tr("NetISP"), this), 1, 0);
    auto* isp = new QComboBox(this);
    isp->setObjectName(QStringLiteral("comboBoxNetISP"));
    isp->setMaximumWidth(150);
    for (const char* text : kIsps)
        isp->addItem(tr(text));
    grid->addWidget(isp, 1, 1);

    RecordFields fields{RecordField::check("checkBoxEnable", 0, 4), RecordField::comboIndex("comboBoxNetISP", 4)};
    QStringList inputs{"comboBoxNetISP"};
    int row = 2;
    for (const auto& r : kLeftRows) {
        QLineEdit* edit = addLabelledEdit(grid, row++, tr(r.text), r.name);
        edit->setMaximumWidth(150);
        inputs.append(QLatin1String(r.name));
        switch (r.input) {
        case Input::Port: fields.append(RecordField::lineNumber(r.name, r.offset, NumberParse::Signed)); break;
        case Input::Address: fields.append(RecordField::ipv4(r.name, r.offset)); break;
        case Input::Text:
            // This is the limit until a record arrives; prepareForm then sets it anew for each
            // record.
            edit->setMaxLength(kTypedLength);
            fields.append(RecordField::text(r.name, r.offset, kTextWidth, TextWrite::TermKeepTail));
            break;
        }
    }
    // This has to come after the loop, which creates the edit; before it findChild would return
    // null.
    findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setEchoMode(QLineEdit::Password);

    // The right column: inputs the record has no field for, kept hidden.
    const struct { const char* name; const char* text; int row; } hidden[] = {
        {"lineEditDeviceName", QT_TR_NOOP("DeviceName"), 1},
        {"lineEditDomionID", QT_TR_NOOP("DomionID"), 2},
    };
    for (const auto& h : hidden) {
        grid->addWidget(new QLabel(tr(h.text), this), h.row, 2);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(h.name));
        edit->setMaximumWidth(150);
        edit->hide();
        grid->addWidget(edit, h.row, 3);
        // A hidden edit is still listed for the enable switch, though no record field is bound to
        // it. Its label is not hidden.
        inputs.append(QLatin1String(h.name));
    }
    grid->addWidget(addHiddenChoice(this, tr("Media Mode"), "UDP", "TCP", QStringLiteral("radioMedia")), 3, 2, 2, 2);
    grid->addWidget(addHiddenChoice(this, tr("Playback Mode"), "TCP", "UDP", QStringLiteral("radioPlayback")), 6, 2,
                    2, 2);
    for (const char* name : {"radioMediaUDP", "radioMediaTCP", "radioPlaybackTCP", "radioPlaybackUDP"})
        inputs.append(QLatin1String(name));
    // The six left rows took grid rows 2 to 7, so row is 8 here and the empty row below them takes
    // the spare height. The Playback Mode box covers rows 6 and 7 and stays above it.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);

    setFields(fields);
    // The inputs are switched after a fill as well as on a change of the box, so they also match
    // the box when a new record leaves its state unchanged.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), inputs, EnableRule::TwoElseOff, Switched::OnChangeAndFill);
}

// The limit must be raised before the text is put in, because QLineEdit cuts a text at its maximum
// length. A stored name of 20 characters gives a limit of 20, one of 5 characters gives 16. As the
// limit is worked out from the record each time, a long text from one device does not leave a
// higher limit behind for the next.
void CNetLocalSDKPlatformConfig::prepareForm(const RecordView& record)
{
    // A longer text the device sent is shown and saved back whole, not cut
    // to what the operator may type.
    for (const auto& r : kLeftRows)
        if (r.input == Input::Text)
            findChild<QLineEdit*>(QLatin1String(r.name))
                ->setMaxLength(qMax(kTypedLength, record.text(r.offset, kTextWidth).size()));
}
