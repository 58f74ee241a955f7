// The pages of the remote-configuration window, filled from records whose
// values lie off every list and range the form offers (records of noise), and
// saved without an edit: the save carries back the bytes that were read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <memory>

#include "AllConfigPages.h"
#include "ConfigRecordSizes.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"

namespace {

TEST(UntouchedSaves, EveryPageWritesBackTheBytesItRead)
{
    ScopedBinding binding(7, 3);
    for (const PageCase& c : AllConfigPages()) {
        std::unique_ptr<CConfigPageBase> page(c.make());
        for (uint32_t seed : {11u, 12u, 13u}) {
            const QByteArray read = PatternRecord(page->configSize(), seed);
            const SaveResult saved = SaveUntouched(*page, read);
            EXPECT_TRUE(saved.sent) << c.name;
            int moved = 0;
            for (int offset : saved.changed)
                moved += !c.moves(offset);
            EXPECT_EQ(0, moved) << c.name << " seed " << seed << ": first changed byte at "
                                << saved.changed.value(0);
        }
    }
}

}  // namespace

namespace {

QString Toast()
{
    return FancyMessageBox::instance()->text();
}

// Edited values outside what their field takes refuse the save with a message
// that names the field; nothing is sent.
TEST(EditedValues, OutsideTheirFieldRefuseTheSaveWithAMessage)
{
    ScopedBinding binding(7, 3);
    struct Row {
        const char* page;
        std::function<CConfigPageBase*()> make;
        const char* edit;
        QString typed;
        QString message;
    };
    const Row rows[] = {
        {"PTZ", [] { return new CPTZConfig; }, "lineEditAddress", QStringLiteral("999"),
         QStringLiteral("Address must be from 0 to 255")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditPort", QStringLiteral("99999"),
         QStringLiteral("Port must be from 0 to 65535")},
        // 35 characters, and 16 of two bytes each: the recipient keeps its terminating zero.
        {"Email", [] { return new CNetEmailConfig; }, "lineEditRecipient", QString(35, QLatin1Char('r')),
         QStringLiteral("Recipient is too long: at most 31 bytes")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditRecipient",
         QString(16, QChar(0x00E9)), QStringLiteral("Recipient is too long: at most 31 bytes")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditPassword", QString(40, QChar(0x00E9)),
         QString()},  // one byte a character: 40 fit
        {"FTP", [] { return new CNetFTPConfig; }, "lineEditServerAddress", QString(40, QChar(0x00E9)),
         QStringLiteral("Server Address is too long: at most 64 bytes")},
        {"DAS", [] { return new CNetDASConfig; }, "lineEditServerAddress", QString(40, QChar(0x00E9)),
         QStringLiteral("Server Address is too long: at most 64 bytes")},
        {"DDNS", [] { return new CNetDDNSConfig; }, "lineEditDomain", QString(40, QChar(0x00E9)),
         QStringLiteral("Domain is too long: at most 64 bytes")},
        {"PPPoE", [] { return new CNetPPOEConfig; }, "lineEditUserName", QString(40, QChar(0x00E9)),
         QStringLiteral("UserName is too long: at most 64 bytes")},
        {"TCP/IP", [] { return new CNetTCPIPConfig; }, "lineEditGateway", QStringLiteral("10.0.0"),
         QStringLiteral("Gateway is not an IPv4 address")},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CConfigPageBase> page(row.make());
        const QByteArray read = PatternRecord(page->configSize(), 5);
        page->applyRecord(read.constData(), read.size());
        auto* edit = Child<QLineEdit>(*page, row.edit);
        edit->setText(row.typed);
        showFancyMessage(QStringLiteral("-"));
        const SaveResult saved = SaveAgainst(*page, read);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(saved.sent) << row.page << " " << row.edit;
            continue;
        }
        EXPECT_FALSE(saved.sent) << row.page << " " << row.edit;
        EXPECT_EQ(row.message, Toast()) << row.page;
    }
}

}  // namespace
