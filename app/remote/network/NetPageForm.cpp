#include "NetPageForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

void setupNetForm(QWidget* form, const char* className, int width, int height)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QLatin1String(className));
    form->setWindowTitle(QCoreApplication::translate(className, className));
    form->resize(width, height);
}

QGridLayout* netFormGrid(QWidget* form)
{
    auto* grid = new QGridLayout(form);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    return grid;
}

QGridLayout* spacedFormGrid(QWidget* form)
{
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(40, 40, 0, 0);
    return grid;
}

QCheckBox* addEnableBox(QGridLayout* grid, const QString& text)
{
    auto* enable = new QCheckBox(text, grid->parentWidget());
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(enable, 0, 0, 1, 2);
    return enable;
}

QLineEdit* addPortEdit(QGridLayout* grid, const char* name, const QString& label, int row)
{
    QWidget* form = grid->parentWidget();
    grid->addWidget(new QLabel(label, form), row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QIntValidator(1, 65535, edit));
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit* addLineEditRow(QGridLayout* grid, const char* name, const QString& label, int row, int maxWidth)
{
    QWidget* form = grid->parentWidget();
    grid->addWidget(new QLabel(label, form), row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setMaximumWidth(maxWidth);
    grid->addWidget(edit, row, 1);
    return edit;
}

namespace {
constexpr int kPhoneNumberWidth = 16;
const struct { const char* name; const char* text; int offset; } kPhoneNumbers[] = {
    {"lineEditPhoneNum1", "PhoneNum1", 1},
    {"lineEditPhoneNum2", "PhoneNum2", 17},
    {"lineEditPhoneNum3", "PhoneNum3", 33},
};
}  // namespace

QStringList addPhoneNumberRows(QGridLayout* grid, const char* context, int row)
{
    QStringList names;
    for (const auto& p : kPhoneNumbers) {
        addLineEditRow(grid, p.name, QCoreApplication::translate(context, p.text), row++, 150);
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
