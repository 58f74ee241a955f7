/*
 * Builds the rows that several forms have in common and leaves binding them to a record to the
 * page. The link between the two is the object name: the widgets get their names here, and record
 * fields refer to them by name. Helper labels are translated at run time in a context the page
 * supplies.
 */
#include "NetPageForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "FormEdits.h"

void setupNetForm(QWidget* form, const char* className, int width, int height)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QLatin1String(className));
    // className is both the context and the source text, so without a translation the title is the
    // class name itself.
    form->setWindowTitle(QCoreApplication::translate(className, className));
    form->resize(width, height);
}

QGridLayout* spacedFormGrid(QWidget* form)
{
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(40, 40, 0, 0);
    return grid;
}

QLineEdit* addPortEdit(QGridLayout* grid, const char* name, const QString& label, int row)
{
    QLineEdit* edit = addLabelledEdit(grid, row, label, name);
    edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The limit acts on typing: 70000 is refused, while an empty box or 0 may stand as an
    // unfinished entry.
    edit->setValidator(new QIntValidator(1, 65535, edit));
    return edit;
}

namespace {

// The texts these form helpers translate in the context of the page that shows them,
// listed per context for lupdate (the runtime lookup takes the context
// from the page, which lupdate cannot follow).
[[maybe_unused]] const char* const kHelperTextsInPageContexts[] = {
    QT_TRANSLATE_NOOP("CNetARSPConfig", "Enable"),
    QT_TRANSLATE_NOOP("CNetARSPConfig", "Server Address"),
    QT_TRANSLATE_NOOP("CNetARSPConfig", "Server Port"),
    QT_TRANSLATE_NOOP("CNetAlarmCenterConfig", "Enable"),
    QT_TRANSLATE_NOOP("CNetAlarmCenterConfig", "Server Address"),
    QT_TRANSLATE_NOOP("CNetAlarmCenterConfig", "Server Port"),
    QT_TRANSLATE_NOOP("CNetPhoneConfig", "PhoneNum1"),
    QT_TRANSLATE_NOOP("CNetPhoneConfig", "PhoneNum2"),
    QT_TRANSLATE_NOOP("CNetPhoneConfig", "PhoneNum3"),
    QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum1"),
    QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum2"),
    QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum3"),
};
constexpr int kPhoneNumberWidth = 16;
// Each offset is the one before plus the width: 1 + 16 = 17 and 17 + 16 = 33. Rows and fields are
// both made from this table, so a change here reaches both.
const struct { const char* name; const char* text; int offset; } kPhoneNumbers[] = {
    {"lineEditPhoneNum1", "PhoneNum1", 1},
    {"lineEditPhoneNum2", "PhoneNum2", 17},
    {"lineEditPhoneNum3", "PhoneNum3", 33},
};
}  // namespace

// A page with a new context needs its own entries in the list above, or lupdate will not see these
// labels for it.
QStringList addPhoneNumberRows(QGridLayout* grid, const char* context, int row)
{
    QStringList names;
    for (const auto& p : kPhoneNumbers) {
        addLabelledEdit(grid, row++, QCoreApplication::translate(context, p.text), p.name)->setMaximumWidth(150);
        names.append(QLatin1String(p.name));
    }
    return names;
}

RecordFields phoneNumberFields()
{
    RecordFields fields;
    for (const auto& p : kPhoneNumbers)
        fields.append(RecordField::text(p.name, p.offset, kPhoneNumberWidth, TextWrite::TermKeepTail));
    return fields;
}

// The form is taken from the grid, so the grid must already be installed on it, as spacedFormGrid
// does. Rows 0 to 2 are used up here; a page's further rows belong from 3 on.
QComboBox* addEntryServerRows(QGridLayout* grid, const char* context, const char* label, const char* listName)
{
    QWidget* form = grid->parentWidget();
    const auto text = [context](const char* t) { return QCoreApplication::translate(context, t); };
    grid->addWidget(new QLabel(text(label), form), 0, 0);
    auto* list = new QComboBox(form);
    list->setObjectName(QLatin1String(listName));
    list->setMaximumWidth(150);
    grid->addWidget(list, 0, 1);
    auto* enable = new QCheckBox(text("Enable"), form);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(enable, 0, 2);
    QLineEdit* address = addLabelledEdit(grid, 1, text("Server Address"), "lineEditServerAddress");
    setupIpv4Edit(address, Ipv4Check::Octets);
    QLineEdit* port = addLabelledEdit(grid, 2, text("Server Port"), "lineEditServerPort");
    port->setValidator(new QIntValidator(1, 65535, port));
    for (QLineEdit* edit : {address, port})
        edit->setMaximumWidth(150);
    return list;
}
