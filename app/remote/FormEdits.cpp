/*
 * Parses, validates and lays out the line edits of configuration forms. IPv4 text is handled
 * twice: a strict parser turns finished text into a number, while the validator also tolerates the
 * half-typed states in between. The number clamps run on textChanged and rewrite the text
 * themselves. The row helpers share one grid whose parent is the form, and the buddy link set when
 * a row is built later finds its label.
 */
#include "FormEdits.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

bool parseDottedIpv4(const QString& text, uint32_t* address)
{
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return false;
    uint32_t value = 0;
    for (const QString& g : groups) {
        // Leading zeros pass within three digits and are read as decimal, so "010" is 10.
        if (g.isEmpty() || g.size() > 3)
            return false;
        for (QChar c : g)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const uint32_t octet = g.toUInt();
        if (octet > 255)
            return false;
        value = (value << 8) | octet;
    }
    *address = value;
    return true;
}

QString formatDottedIpv4(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QValidator::State Ipv4Validator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    QString text = input;
    text.remove(QLatin1Char(' '));
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() > 4)
        return Invalid;
    bool complete = groups.size() == 4;
    for (int i = 0; i < groups.size(); ++i) {
        const QString& g = groups[i];
        if (g.size() > 3)
            return Invalid;
        for (QChar c : g)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        if (g.isEmpty())
            complete = false;
        else if (!m_shapeOnly && g.toUInt() > (i == 3 ? m_lastOctetMax : 255u))
            return Invalid;
    }
    return complete || m_shapeOnly ? Acceptable : Intermediate;
}

void setupIpv4Edit(QLineEdit* edit, Ipv4Check check)
{
    // Four groups of three digits and three dots make 15 characters.
    edit->setMaxLength(15);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    if (check == Ipv4Check::Octets)
        edit->setValidator(new Ipv4Validator(edit));
    else if (!edit->validator())
        edit->setValidator(new Ipv4Validator(edit, 255, true));
}

void clampNumberText(QLineEdit* edit, int low, int high)
{
    const qlonglong value = edit->text().toLongLong();  // empty or no number: 0
    // setText emits textChanged and so re-enters the clamp when connected; that ends because the
    // bound itself is in range, which needs low <= high. In 10..99 a typed "5" turns into "10" at
    // once. Empty text counts as 0, so it is replaced only when 0 lies outside the range.
    if (value < low)
        edit->setText(QString::number(low));
    else if (value > high)
        edit->setText(QString::number(high));
}

void clampWhileTyping(QLineEdit* edit, int low, int high)
{
    edit->setValidator(new QIntValidator(low, high, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, low, high] { clampNumberText(edit, low, high); });
}

void clampPortWhileTyping(QLineEdit* edit)
{
    edit->setValidator(new QIntValidator(1, 65535, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        const qlonglong value = edit->text().toLongLong();  // empty or no number: 0
        if (value == 0)
            edit->setText(QStringLiteral("1"));
        else if (value > 65535)
            edit->setText(QStringLiteral("65535"));
    });
}

QGridLayout* addFormGrid(QWidget* form)
{
    // Constructing the grid on the form installs it there, which lets the row helpers get the form
    // from parentWidget().
    auto* grid = new QGridLayout(form);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    return grid;
}

QLineEdit* addLabelledEdit(QGridLayout* grid, int row, const QString& text, const char* name)
{
    QWidget* form = grid->parentWidget();
    auto* label = new QLabel(text, form);
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // setLabelledEditVisible finds the row's label through this buddy link.
    label->setBuddy(edit);
    grid->addWidget(edit, row, 1);
    return edit;
}

void setLabelledEditVisible(QLineEdit* edit, bool visible)
{
    edit->setVisible(visible);
    for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == edit)
            label->setVisible(visible);
}

void addUnitLabel(QGridLayout* grid, QLineEdit* edit, const QString& unit)
{
    int row = 0, column = 0, rows = 0, columns = 0;
    // The cell must be read before removeWidget, since afterwards the grid no longer knows the
    // edit. The box is a layout, not a widget, so the edit keeps the form as parent and its label
    // is still found among the form's children.
    grid->getItemPosition(grid->indexOf(edit), &row, &column, &rows, &columns);
    grid->removeWidget(edit);
    auto* box = new QHBoxLayout;
    box->addWidget(edit);
    box->addWidget(new QLabel(unit, grid->parentWidget()));
    box->addStretch(1);
    grid->addLayout(box, row, column);
}

QCheckBox* addRowCheck(QGridLayout* grid, int row, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, grid->parentWidget());
    box->setObjectName(QLatin1String(name));
    // Spans one row and two columns, covering both the label and edit columns.
    grid->addWidget(box, row, 0, 1, 2);
    return box;
}
