/*
 * Carries what the account dialogs share: helpers that build the form, a checklist of rights, and
 * the cycle of one write to the device. beginOpening binds the dialog to a device and allocates
 * the record, zeroedRecord hands that record out to be filled, sendRecord passes it to the
 * library, and reportResult ends the write and shows the outcome. addButtonRow has to run before
 * sendRecord, and addChecklist before fillChecklist or collectRights, because those use the
 * widgets and the model without a null check. Hiding the dialog makes it forget its secrets.
 */
#include "CUserDialogBase.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "CDeviceConfigWidget.h"
#include "FancyMessageBox.h"
#include "FormFit.h"
#include "RecordField.h"
#include "FramelessPanel.h"

namespace {
// The texts this base class and failureText (UserBlock.h) show in the
// context of the dialog that shows them (metaObject()->className(), which
// lupdate cannot follow), listed per dialog for lupdate: the buttons and the
// rights table's header, kUserNameRefusal, kBadNameText and the common
// result texts.
[[maybe_unused]] const char* const kBaseTextsInDialogContexts[] = {
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "Cancel"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "No."),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "Authority"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "ErrorName!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "Unknown Error!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "The User is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "This Group is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "The User is not Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "The Password is Error!"),
    QT_TRANSLATE_NOOP("CUserManagerAddGroup", "The User is Reserved!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "Cancel"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "No."),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "Authority"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "ErrorName!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "Unknown Error!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "The User is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "This Group is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "The User is not Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "The Password is Error!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser", "The User is Reserved!"),
    QT_TRANSLATE_NOOP("CUserManagerAddUser",
                      "user name can not contain .[ ] %\\  can not begin with &, also can not be empty"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "Cancel"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "Unknown Error!"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "The User is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "This Group is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "The User is not Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "The Password is Error!"),
    QT_TRANSLATE_NOOP("CUserManagerDeleteGroup", "The User is Reserved!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "Cancel"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "Unknown Error!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "The User is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "This Group is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "The User is not Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "The Password is Error!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyPassword", "The User is Reserved!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "Cancel"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "No."),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "Authority"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "Unknown Error!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "The User is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "This Group is Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "The User is not Existing!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "The Password is Error!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser", "The User is Reserved!"),
    QT_TRANSLATE_NOOP("CUserManagerModifyUser",
                      "user name can not contain .[ ] %\\  can not begin with &, also can not be empty"),
};
}  // namespace

using namespace UserBlock;

CUserDialogBase::CUserDialogBase(QWidget* parent, const QString& designerTitle, QSize formSize)
    : CTitledDialog(parent, MaskedCorners)
{
    setContentsMargins(0, 0, 0, 0);
    setWindowTitle(designerTitle);
    m_outer = new QGridLayout(this);
    m_outer->setSpacing(10);
    m_outer->setContentsMargins(20, 40, 20, 20);
    resize(formSize);
    // In the middle of the whole desktop; showing never moves it again.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Uses the size set by resize above, so the order matters: a 400 by 300 form on a 1920 by 1080
    // desktop lands at 760, 390.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
}

CUserDialogBase::~CUserDialogBase() = default;

// The translation context is the class name of the running object. While this base constructor
// runs, metaObject() still answers for the base, so the helpers that show texts belong in the
// derived constructors or later. A text passed here must also be listed for lupdate under each
// dialog that shows it.
QString CUserDialogBase::ownText(const char* text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

// The label takes the given column and the edit starts in the next one, so a field with span 1
// uses two columns.
QLineEdit* CUserDialogBase::addEdit(QGridLayout* grid, const char* label, const char* labelName, const char* editName,
                                    int row, int column, int span)
{
    auto* l = new QLabel(ownText(label), this);
    l->setObjectName(QLatin1String(labelName));
    grid->addWidget(l, row, column);
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(editName));
    // The limit counts characters, not bytes: 31 characters that each need several bytes can still
    // be typed here, which is why sendRecord checks the texts again.
    e->setMaxLength(kText - 1);  // every account text: 31 bytes and its zero
    grid->addWidget(e, row, column + 1, 1, span);
    return e;
}

QComboBox* CUserDialogBase::addCombo(QGridLayout* grid, const char* label, const char* labelName, const char* comboName,
                                     int row, int column)
{
    auto* l = new QLabel(ownText(label), this);
    l->setObjectName(QLatin1String(labelName));
    grid->addWidget(l, row, column);
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(comboName));
    grid->addWidget(c, row, column + 1);
    return c;
}

void CUserDialogBase::addButtonRow(int row, const QString& okText)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // This spacer and its twin after the buttons expand equally and keep the pair centred.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = formToolButton(this, "okButton", okText);
    m_cancel = formToolButton(this, "cancelButton", ownText("Cancel"));
    for (QToolButton* b : {m_ok, m_cancel}) {
        b->setMinimumSize(91, 31);
        buttons->addWidget(b);
    }
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The row spans the columns the outer grid has at this moment, so whatever widens that grid
    // should be added first.
    m_outer->addLayout(buttons, row, 0, 1, m_outer->columnCount() > 0 ? m_outer->columnCount() : 1);
    growToFit({m_ok, m_cancel});
    connect(m_ok, &QToolButton::clicked, this, &CUserDialogBase::onbtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CUserDialogBase::onbtnCancel);
}

// The outer layout owns the returned grid, so the caller fills it but must not delete it.
QGridLayout* CUserDialogBase::addFieldGrid(int row)
{
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    m_outer->addLayout(grid, row, 0);
    return grid;
}

QCheckBox* CUserDialogBase::addCheck(QGridLayout* grid, const char* text, const char* name, int row, int column,
                                    int span)
{
    auto* box = new QCheckBox(ownText(text), this);
    box->setObjectName(QLatin1String(name));
    grid->addWidget(box, row, column, 1, span);
    return box;
}

// Sets up the dialog's single checklist: the model and the select-all box are kept in members, so
// a second call would redirect the other checklist methods to the new table. selectAll must not be
// null.
QTableView* CUserDialogBase::addChecklist(QGridLayout* grid, int row, int column, int columnSpan, QCheckBox* selectAll)
{
    auto* view = new QTableView(this);
    view->setObjectName(QStringLiteral("rightsTable"));
    grid->addWidget(view, row, column, 1, columnSpan);
    m_selectAll = selectAll;
    // Done before the connection below, so this reset does not run onIsSelectAll.
    m_selectAll->setChecked(false);
    // Column 0 holds the row number and its check box, column 1 the readable text of the right.
    m_rightsModel = new QStandardItemModel(0, 2, this);
    m_rightsModel->setHorizontalHeaderLabels({ownText("No."), ownText("Authority")});
    view->setModel(m_rightsModel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(0, 70);
    view->setColumnWidth(1, 300);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserDialogBase::onIsSelectAll);
    return view;
}

// Gives a view on m_record, the same buffer sendRecord passes to the library, so what a dialog
// writes through it is what gets sent. beginOpening has to have allocated the buffer.
RecordView CUserDialogBase::zeroedRecord()
{
    m_record.clear();
    return m_record.view();
}

// Starts each opening from a clean state, whatever the last one left behind. The block is taken
// with the fixed length kBlockBytes, so the caller must supply that many bytes.
void CUserDialogBase::beginOpening(long device, int channel, int type, const char* block, int recordBytes)
{
    m_device = device;
    m_channel = channel;
    m_type = type;
    // The earlier copies go (zeroed): the library copied any record it was given.
    m_record.allocate(recordBytes);
    m_block.assign(block, kBlockBytes);
    // A write whose result never came would otherwise leave the dialog pending, with the OK button
    // still disabled by sendRecord.
    m_writePending = false;
    if (m_ok)
        m_ok->setEnabled(true);
}

// Returns false only after telling the user why, so a caller can simply stop. The refusal is
// passed untranslated, as ownText looks it up in the dialog's own context.
bool CUserDialogBase::checkName(const QString& name, const char* refusal)
{
    if (acceptableName(name))
        return true;
    showFancyMessage(ownText(refusal));
    return false;
}

// Checks everything first and changes state afterwards: a refused text leaves OK enabled and
// nothing pending, so the user can correct it and try again.
void CUserDialogBase::sendRecord(int type)
{
    if (m_record.isNull())
        return;
    // A text whose bytes do not fit its field is refused, never cut.
    for (const QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Looks at every line edit in the dialog and stops at the first one refused, so one
        // message appears at a time.
        const QString refusal = textRefusal(edit, kText - 1, TextCodec::Local);
        if (!refusal.isEmpty()) {
            showFancyMessage(refusal);
            return;
        }
    }
    // The pending mark, the disabled button and the signal all precede the library call. A result
    // that arrives during the call therefore finds them in place, and a second click cannot send
    // the record twice.
    m_writePending = true;
    m_ok->setEnabled(false);
    emit accountWriteSent(type, m_device, m_channel);
    CDeviceConfigWidget::libraryCalls().setDeviceConfig(int32_t(m_device), m_channel, type, m_record.data(),
                                                        m_record.size());
}

void CUserDialogBase::finishWrite()
{
    m_writePending = false;
    // The record may carry account texts, so it is cleared as soon as the write is over, whether
    // it succeeded or not.
    m_record.clear();
    if (m_ok)
        m_ok->setEnabled(true);
}

// Only a result above zero is a success and closes the dialog; zero and negative values are turned
// into a message by failureText. finishWrite runs first on both paths, so after a failure the
// dialog stays open with OK enabled again.
void CUserDialogBase::reportResult(int result, const char* success, const char* otherwise,
                                   std::initializer_list<ResultText> extra)
{
    finishWrite();
    if (result > 0) {
        showFancyMessage(ownText(success));
        accept();
        return;
    }
    showFancyMessage(failureText(metaObject()->className(), result, otherwise, extra));
}

void CUserDialogBase::onbtnCancel()
{
    close();
}

// The state is the numeric value of Qt::CheckState that the box emits, 0 for unchecked and 2 for
// checked, so it can be cast back and given to each row.
void CUserDialogBase::onIsSelectAll(int state)
{
    if (!m_rightsModel)
        return;
    for (int row = 0; row < m_rightsModel->rowCount(); ++row)
        if (QStandardItem* item = m_rightsModel->item(row, 0))
            item->setCheckState(Qt::CheckState(state));
}

// Removes the rows only; clearing the whole model would also lose the header labels set in
// addChecklist.
void CUserDialogBase::clearChecklist()
{
    if (m_rightsModel)
        m_rightsModel->removeRows(0, m_rightsModel->rowCount());
}

// Row r stands for entry r of source, an order collectRights relies on. Rights are matched by
// name, not by position: with source A, B, C and granted C, A, rows 0 and 2 are ticked. A null
// granted list leaves every row unticked.
void CUserDialogBase::fillChecklist(const RightsList& source, const RightsList* granted)
{
    clearChecklist();
    for (int r = 0; r < source.count; ++r) {
        const QString name = source.name(r);
        auto* number = new QStandardItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        bool marked = false;
        for (int j = 0; granted && j < granted->count && !marked; ++j)
            marked = granted->name(j) == name;
        number->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
        // Only the display uses the translated text; the comparison above works on the raw name.
        auto* text = new QStandardItem(m_names.rightText(name));
        text->setTextAlignment(Qt::AlignCenter);
        m_rightsModel->insertRow(r, {number, text});
    }
}

// Packs the ticked rights without gaps: ticked rows 0, 2 and 5 become entries 0, 1 and 2, with a
// count of 3. The source must be the list the table was filled from, since a row number is used
// directly as its index.
void CUserDialogBase::collectRights(RecordView& record, int countAt, int listAt, const RightsList& source)
{
    int count = 0;
    for (int row = 0; row < m_rightsModel->rowCount() && row < source.count; ++row) {
        if (m_rightsModel->item(row, 0)->checkState() != Qt::Checked)
            continue;
        // The target index is the running count, limited by kRightsMax. A null view from either
        // list ends the copying.
        RecordView to = record.entry(listAt, kText, count, kRightsMax);
        const RecordView from = source.entry(row);
        if (to.isNull() || from.isNull())
            break;
        // Copies the whole fixed-size field as raw bytes, so the name goes back exactly as it
        // came, with no decoding in between.
        std::copy(from.data(), from.data() + kText, to.data());
        ++count;
    }
    // Written last, so it matches the entries really copied even when the loop ended early.
    record.setI32(countAt, count);
}

void CUserDialogBase::paintEvent(QPaintEvent*)
{
    FramelessPanel::paintTitleFrame(this, 0.6);
}

void CUserDialogBase::mousePressEvent(QMouseEvent* event)
{
    // Only a spot that no control covers drags the dialog.
    if (childAt(event->pos())) {
        // A press on a child that ignores it, such as a plain label, travels up to the dialog.
        // Calling QDialog directly passes over the drag handling in CTitledDialog.
        QDialog::mousePressEvent(event);
        return;
    }
    CTitledDialog::mousePressEvent(event);
}

// Accepting, cancelling and closing all hide the dialog, so this one place covers each way out.
void CUserDialogBase::hideEvent(QHideEvent* event)
{
    forgetSecrets();
    CTitledDialog::hideEvent(event);
}
