#include "CNetKeyBoardConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
constexpr int kNameWidth = 32;
constexpr int kMaxNames = 32;
// A selected name and the list it is chosen from.
const struct {
    const char* combo;
    const char* text;
    int selected;       // the selected name
    int selectedWidth;  // its field: at most width - 1 bytes and a zero
    int count;          // the list's count (0 to 32)
    int names;          // name i at names + 32 x i
} kLists[] = {
    {"comboBoxTransferPro", QT_TRANSLATE_NOOP("CNetKeyBoardConfig", "TransferPro"), 1, 7, 48, 52},
    {"comboBoxProtocol", QT_TRANSLATE_NOOP("CNetKeyBoardConfig", "Protocol"), 12, 32, 1076, 1080},
};
}  // namespace

CNetKeyBoardConfig::CNetKeyBoardConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetKeyBoardConfig", "CNetKeyBoardConfig"), 533, 308);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    const auto addList = [&](int row, const char* text, const char* name) {
        grid->addWidget(new QLabel(tr(text), this), row, 0);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(name));
        combo->setMaximumWidth(150);
        grid->addWidget(combo, row, 1);
    };
    addList(1, kLists[0].text, kLists[0].combo);
    addLabelledEdit(grid, 2, tr("Port"), "lineEditPort")->setMaximumWidth(150);
    addList(3, kLists[1].text, kLists[1].combo);
    addLabelledEdit(grid, 4, tr("Address"), "lineEditAddress")->setMaximumWidth(150);
    const int row = 5;
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    setFields({
        RecordField::check("checkBoxEnable", 0),
        RecordField::lineNumber("lineEditPort", 8, NumberParse::Signed),
        RecordField::lineNumber("lineEditAddress", 44, NumberParse::Signed),
    });
    // Filling leaves the inputs as they are: only a change of the box switches them.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"comboBoxTransferPro", "lineEditPort", "comboBoxProtocol", "lineEditAddress"},
                     EnableRule::TwoElseOff);
}

void CNetKeyBoardConfig::fillForm(const RecordView& record)
{
    for (const auto& l : kLists) {
        auto* combo = findChild<QComboBox*>(QLatin1String(l.combo));
        combo->clear();
        // The record holds room for 32 names whatever count it claims.
        const int count = record.count(l.count, kMaxNames);
        for (int i = 0; i < count; ++i)
            combo->addItem(record.text(l.names + kNameWidth * i, kNameWidth));
        // The stored name exactly (case counts), or no current item.
        combo->setCurrentIndex(combo->findText(record.text(l.selected, l.selectedWidth), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void CNetKeyBoardConfig::storeForm(RecordView& record)
{
    // The lists and their counts go back as the device sent them, and so
    // does a choice the operator left (also a name no list entry offers).
    for (const auto& l : kLists) {
        const QComboBox* combo = findChild<QComboBox*>(QLatin1String(l.combo));
        if (!showsAsFilled(combo))
            record.setText(l.selected, l.selectedWidth, combo->currentText(), TextWrite::TermKeepTail);
    }
}
