#pragma once
// Answers the next question box of the program (a CMessageBox run modally).

#include <QAbstractButton>
#include <QString>
#include <QTest>

#include "CMessageBox.h"
#include "WidgetTestSupport.h"

// Clicks button `button` (0 "Yes", 1 "No") of the next question box; *asked
// becomes its title, '|' and its text.
inline void AnswerQuestion(int button, QString* asked = nullptr)
{
    WhenModalShown([button, asked](QWidget* modal) {
        auto* box = qobject_cast<CMessageBox*>(modal);
        if (!box)
            return;
        if (asked)
            *asked = modal->windowTitle() + QLatin1Char('|') + box->text();
        QTest::mouseClick(box->customButtons().at(button), Qt::LeftButton);
    });
}
