#pragma once
// Rows that the small forms of the program share.

#include <QHBoxLayout>
#include <QSize>
#include <QToolButton>

// The OK and Cancel row of a small form: two tool buttons named "AcceptBtn"
// and "CancelBtn", each at least 85 x 33, side by side `spacing` apart.
inline QHBoxLayout* AcceptCancelRow(QWidget* form, QToolButton** accept, QToolButton** cancel, int spacing)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(spacing);
    const struct {
        QToolButton** button;
        const char* name;
    } buttons[] = {{accept, "AcceptBtn"}, {cancel, "CancelBtn"}};
    for (const auto& b : buttons) {
        *b.button = new QToolButton(form);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setMinimumSize(85, 33);
        row->addWidget(*b.button);
    }
    return row;
}
