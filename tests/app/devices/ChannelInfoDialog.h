#pragma once
// The device manager's channel information dialog as an operator uses it:
// an added row chosen, "Channel Info", the form edited, OK (or Quit).

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "CChannelStatusDlg.h"
#include "CDeviceManagerDlg.h"
#include "FancyMessageBox.h"
#include "WidgetTestSupport.h"

// Runs `edit` on the dialog that "Channel Info" opens for added row `row`,
// then confirms it with OK (or leaves it with Quit).
inline void EditChannelInfo(CDeviceManagerDlg* manager, int row, const std::function<void(CChannelStatusDlg*)>& edit,
                            bool ok = true, int giveUpMs = 5000)
{
    manager->ExistingDevices->setCurrentIndex(manager->ExistingDevices->model()->index(row, 0));
    manager->ExistingDevices->selectRow(row);
    bool seen = false;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<CChannelStatusDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        edit(dialog);
        (ok ? dialog->form().OKBtn : dialog->form().ExitBtn)->click();
    }, giveUpMs);
    manager->StatusBtn->click();
    QWidget* modal = QApplication::activeModalWidget();
    EXPECT_TRUE(seen) << "the channel information dialog showed (row " << row << " current "
                      << manager->ExistingDevices->currentIndex().row() << ", button enabled "
                      << manager->StatusBtn->isEnabled() << ", modal "
                      << (modal ? qPrintable(modal->metaObject()->className() + QStringLiteral(" ") + modal->objectName())
                                : "none")
                      << ", toast \"" << qPrintable(FancyMessageBox::instance()->text()) << "\")";
}
