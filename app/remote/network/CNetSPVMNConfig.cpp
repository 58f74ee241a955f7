/*
 * Builds its form from two tables of cells, one for the registration and one for the channels,
 * which addCells turns into labels and inputs in two grids stacked in a column. The constructor
 * sets up the record buffer but connects no input to it, so the widgets start empty and stay
 * independent of the record.
 */
#include "CNetSPVMNConfig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ConfigRecordSizes.h"
#include "NetPageForm.h"

namespace {
// One cell of a grid: a label and its input (a line edit, or a combo box without items).
struct Cell {
    // Null marks an empty cell, which addCells skips; the {} entries in the tables rely on this.
    const char* text;
    const char* name;
    bool combo;
};
// The texts are only marked for translation here. Their context has to match the one addCells
// passes to translate, or the labels stay untranslated.
const Cell kRegistration[][2] = {
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "SerSerialNo"), "lineEditSerSerialNo", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "SerDNS"), "lineEditSerDNS", false}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "SerIP"), "lineEditSerIP", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "SerPort"), "lineEditSerPort", false}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "DevNo"), "lineEditDevNo", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "RegPasswd"), "lineEditRegPasswd", false}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "LocalSer"), "lineEditLocalSer", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "RegEffect"), "lineEditRegEffect", false}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "HeartBeat"), "lineEditHeartBeat", false}, {}},
};
const Cell kChannels[][2] = {
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "Channel"), "comboBoxChannel", true}, {}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "ChanSerialNo"), "lineEditChanSerialNo", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "AlarmLevel"), "lineEditChanAlarmLevel", false}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "Alarm"), "comboBoxAlarm", true}, {}},
    {{QT_TRANSLATE_NOOP("CNetSPVMNConfig", "AlarmSerialNo"), "lineEditAlarmSerialNo", false},
     {QT_TRANSLATE_NOOP("CNetSPVMNConfig", "AlarmLevel"), "lineEditAlarmLevel", false}},
};

// Rows is deduced from the table, so a row can be added to a table without changing a count.
template <size_t Rows>
void addCells(QWidget* form, QGridLayout* grid, int firstRow, const Cell (&cells)[Rows][2])
{
    for (size_t r = 0; r < Rows; ++r)
        for (int c = 0; c < 2; ++c) {
            const Cell& cell = cells[r][c];
            if (!cell.text)
                continue;
            // Each cell takes two grid columns: cell 0 uses columns 0 and 1, cell 1 uses columns 2
            // and 3.
            grid->addWidget(new QLabel(QCoreApplication::translate("CNetSPVMNConfig", cell.text), form),
                            firstRow + int(r), 2 * c);
            // The cast is needed because the two branches of the conditional have different
            // pointer types, and neither converts to the other.
            QWidget* input = cell.combo ? static_cast<QWidget*>(new QComboBox(form)) : new QLineEdit(form);
            input->setObjectName(QLatin1String(cell.name));
            grid->addWidget(input, firstRow + int(r), 2 * c + 1);
        }
}
}  // namespace

CNetSPVMNConfig::CNetSPVMNConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetSPVMNConfig", "CNetSPVMNConfig"), 730, 505);
    setConfigBuffer(kType, configRecordSize(kType));

    auto* column = new QVBoxLayout(this);
    auto* registration = new QGridLayout;
    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    registration->addWidget(enable, 0, 0, 1, 2);
    // The grid has no parent widget yet, so the form is passed along to own the new widgets. The
    // cells start at row 1, below the check box.
    addCells(this, registration, 1, kRegistration);
    column->addLayout(registration);
    column->addWidget(new QLabel(QString(80, QLatin1Char('-')), this));
    auto* channels = new QGridLayout;
    addCells(this, channels, 0, kChannels);
    column->addLayout(channels);
    column->addStretch(1);
    // Has to come after addCells, which creates this box under the name given in the table.
    findChild<QLineEdit*>(QStringLiteral("lineEditRegPasswd"))->setEchoMode(QLineEdit::Password);
    // No fields: the record goes back as the device sent it.
}
