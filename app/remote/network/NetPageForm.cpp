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
