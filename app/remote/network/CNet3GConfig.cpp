/*
 * Builds the dial-up form in its constructor and describes the record as a list of fields, each
 * pairing a widget's object name with a byte offset; loading and saving are left to the base page.
 * The kTexts table drives both the creation of the text inputs and their fields, so a row added
 * there appears in both.
 */
#include "CNet3GConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kEnabled = 0;
constexpr int kNetworkType = 4;
// The four texts lie back to back from byte 8, each 64 bytes wide, and the last ends at 264, where
// the address starts.
constexpr int kTextWidth = 64;
const struct { const char* name; const char* text; int offset; } kTexts[] = {
    {"lineEditAP", QT_TRANSLATE_NOOP("CNet3GConfig", "AP"), 8},
    {"lineEditDialNum", QT_TRANSLATE_NOOP("CNet3GConfig", "Dial Num"), 72},
    {"lineEditUserName", QT_TRANSLATE_NOOP("CNet3GConfig", "User Name"), 136},
    {"lineEditPassword", QT_TRANSLATE_NOOP("CNet3GConfig", "Password"), 200},
};
constexpr int kAddress = 264;
}  // namespace

CNet3GConfig::CNet3GConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNet3GConfig", "CNet3GConfig"), 668, 429);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("update3GConfig");

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    auto addLabel = [&](const QString& text, int row) {
        auto* label = new QLabel(text, this);
        label->setMaximumWidth(120);
        grid->addWidget(label, row, 0);
    };
    // The object name set here is the link to the field list and the enable switch, so a name must
    // be the same in all three places.
    auto addInput = [&](QWidget* input, const char* name, int row) {
        input->setObjectName(QLatin1String(name));
        input->setMaximumWidth(180);
        grid->addWidget(input, row, 1);
    };
    addLabel(tr("Type"), 1);
    auto* type = new QComboBox(this);
    addInput(type, "comboBoxType", 1);
    type->clear();
    // The record stores the item's position, AUTO as 0 up to EVDO as 5, so reordering the items
    // would change what stored records mean.
    type->addItems({tr("AUTO"), tr("TD-SCDMA"), tr("WCDMA"), tr("CDMA1X"), tr("GPRS"), tr("EVDO")});
    int row = 2;
    // Collects what the enable switch governs. The check box stays out, so it can still be used to
    // turn the inputs back on.
    QStringList inputs{QStringLiteral("comboBoxType")};
    for (const auto& t : kTexts) {
        addLabel(tr(t.text), row);
        auto* edit = new QLineEdit(this);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        addInput(edit, t.name, row++);
        inputs.append(QLatin1String(t.name));
    }
    // Must come after the loop that creates the edit, since the result of the search is used
    // without a null check.
    findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("---------------------------------------------------"), this), row++, 0, 1, 2);
    addLabel(tr("IP"), row);
    auto* ip = new QLineEdit(this);
    addInput(ip, "lineEditIP", row++);
    setupIpv4Edit(ip, Ipv4Check::Octets);
    inputs.append(QStringLiteral("lineEditIP"));
    // By now row has moved past the address to the empty row 8, which takes up the spare height
    // and keeps the inputs at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // A type outside the items selects nothing and is saved as -1. Texts read
    // as Latin-1 go back byte for byte.
    QVector<RecordField> fields{
        RecordField::check("checkBoxEnable", kEnabled),
        RecordField::comboIndex("comboBoxType", kNetworkType),
    };
    for (const auto& t : kTexts)
        fields.append(RecordField::text(t.name, t.offset, kTextWidth, TextWrite::TermKeepTail, TextCodec::Latin1));
    fields.append(RecordField::ipv4("lineEditIP", kAddress));
    setFields(fields);
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), inputs, EnableRule::TwoOrZero, Switched::OnChangeAndFill);
}
