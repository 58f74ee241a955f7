/*
 * Creates named tool buttons for forms and raises widget size limits that are smaller than the
 * size hint.
 */
#include "FormFit.h"

#include <QToolButton>
#include <QWidget>

QToolButton* formToolButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setText(text);
    return b;
}

void growToFit(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        const QSize hint = w->sizeHint();
        // Both flags are read before a limit is raised, since raising the maximum alone would make
        // a fixed size look flexible and leave its minimum behind.
        const bool fixedWidth = w->minimumWidth() == w->maximumWidth();
        const bool fixedHeight = w->minimumHeight() == w->maximumHeight();
        if (w->maximumWidth() < hint.width()) {
            w->setMaximumWidth(hint.width());
            if (fixedWidth)
                w->setMinimumWidth(hint.width());
        }
        if (w->maximumHeight() < hint.height()) {
            w->setMaximumHeight(hint.height());
            if (fixedHeight)
                w->setMinimumHeight(hint.height());
        }
    }
}
