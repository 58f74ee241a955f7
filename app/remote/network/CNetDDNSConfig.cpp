#include "CNetDDNSConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {

// The texts the DDNS form translate in the context of the page that shows them,
// listed per context for lupdate (the runtime lookup takes the context
// from the page, which lupdate cannot follow).
[[maybe_unused]] const char* const kFormTexts[] = {
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "DDNS Type"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "Enable"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "Password"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "UserName"),
};
// The record's bytes: a count, five type names, five entries.
constexpr int kTypeCount = 0;
constexpr int kMaxTypes = 5;
constexpr int kNames = 4;
constexpr int kNameWidth = 64;
constexpr int kEntries = 324;
constexpr int kEntrySize = 336;
// An entry's bytes.
constexpr int kEnable = 0;
constexpr int kDomain = 66;
constexpr int kUserName = 204;
constexpr int kPassword = 268;
constexpr int kTextWidth = 64;
// The form's translation context.
const char* const kFormContext = "CNETDDNSConfig";

QString formText(const char* text) { return QCoreApplication::translate(kFormContext, text); }
}  // namespace

CNetDDNSConfig::CNetDDNSConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNETDDNSConfig"));
    setWindowTitle(QStringLiteral("CNETDDNSConfig"));
    resize(531, 390);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    grid->addWidget(new QLabel(formText("DDNS Type"), this), 0, 0);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("comboBoxDDNSType"));
    grid->addWidget(m_types, 0, 1);
    auto* enable = new QCheckBox(formText("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(enable, 0, 2);
    addLabelledEdit(grid, 1, formText("Domain"), "lineEditDomain");
    addLabelledEdit(grid, 2, formText("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 3, formText("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditDomain"), QStringLiteral("lineEditUserName"),
                      QStringLiteral("lineEditPassword")},
                     EnableRule::NonZero);
    // The fields of the entry shown (offsets within it).
    m_entryFields = {
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditDomain", kDomain, kTextWidth, TextWrite::Pad),
        RecordField::text("lineEditUserName", kUserName, kTextWidth, TextWrite::Pad),
        // Written back one byte a character, as read: an untouched password survives.
        RecordField::text("lineEditPassword", kPassword, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
    };
    limitTextEdits(this, m_entryFields);
    connect(m_types, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNetDDNSConfig::onSelectDDNS);
}

void CNetDDNSConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update DDNS Config";
}

void CNetDDNSConfig::fillForm(const RecordView& record)
{
    // The record names at most five types, whatever count it holds.
    m_types->clear();
    const int count = record.count(kTypeCount, kMaxTypes);
    for (int i = 0; i < count; ++i) {
        // One byte a character; tr() takes its key as UTF-8.
        const QString name = record.text(kNames + kNameWidth * i, kNameWidth, TextCodec::Latin1);
        m_types->addItem(tr(name.toUtf8().constData()), i);  // the first item shows its entry
    }
    m_types->setCurrentIndex(count > 0 ? 0 : -1);
}

void CNetDDNSConfig::onSelectDDNS(int index)
{
    const RecordView entry = record().entry(kEntries, kEntrySize, index, kMaxTypes);
    if (entry.isNull())
        return;
    for (const RecordField& f : m_entryFields)
        f.fill(this, entry);
    applyEnableSwitch(QStringLiteral("checkBoxEnable"));
}

void CNetDDNSConfig::storeForm(RecordView& record)
{
    // With no type listed there is no entry to write: the record goes back as it came.
    RecordView entry = record.entry(kEntries, kEntrySize, m_types->currentIndex(), kMaxTypes);
    if (entry.isNull())
        return;
    for (const RecordField& f : m_entryFields)
        f.store(this, entry);
}

QString CNetDDNSConfig::formRefusal() const
{
    return fieldsRefusal(this, m_entryFields);
}
