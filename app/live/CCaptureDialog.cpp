/*
 * Shows one snapshot file in a dialog with the facts known about it. The constructor lays out the
 * widgets and then connects them; setCaptureInfo fills the labels, loads the file into m_image and
 * notes in m_loaded whether that worked. Scaling waits for showEvent, when the picture label has a
 * width, and setCaptureInfo runs the same code if the dialog is already visible. Save and Cancel
 * just end the dialog and leave the file alone. The static functions need no dialog: one asks the
 * library for its capture folder, the other deletes a file after checking that it lies there.
 */
#include "CCaptureDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CTitleBar.h"
#include "FixedTextField.h"
#include "TesselClient.h"

const QString CCaptureDialog::kNoValue = QStringLiteral("\u2014");

namespace {

QLabel* InfoLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QToolButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setMinimumSize(75, 30);
    return button;
}

}  // namespace

CCaptureDialog::CCaptureDialog(QWidget* parent)
    : QDialog(parent)
{
    // Must run first: the lines below use m_picture, m_save and m_cancel, which are null until the
    // form is built.
    buildForm();
    m_file.clear();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_save, &QToolButton::clicked, this, &CCaptureDialog::onSavePicure);
    connect(m_cancel, &QToolButton::clicked, this, &CCaptureDialog::onCancel);
    CTitleBar::install(this);
}

void CCaptureDialog::buildForm()
{
    setObjectName(QStringLiteral("CCaptureDialog"));
    setFixedSize(731, 460);
    QFont font = this->font();
    font.setPointSize(10);
    setFont(font);
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(tr("Capture Infomation"));

    m_groupBoxPic = new QGroupBox(kNoValue, this);
    m_groupBoxPic->setObjectName(QStringLiteral("groupBoxPic"));
    m_groupBoxPic->setGeometry(10, 0, 491, 411);
    auto* pictureArea = new QWidget(m_groupBoxPic);
    pictureArea->setGeometry(10, 20, 471, 381);
    auto* pictureLayout = new QVBoxLayout(pictureArea);
    pictureLayout->setSpacing(6);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(pictureArea);
    m_picture->setObjectName(QStringLiteral("Picture"));
    pictureLayout->addWidget(m_picture);

    auto* bottom = new QWidget(this);
    bottom->setGeometry(10, 420, 701, 32);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(InfoLabel("label_10", tr("Save Path:"), bottom));
    m_savePath = new QLineEdit(bottom);
    m_savePath->setObjectName(QStringLiteral("lineEditSavePath"));
    m_savePath->setMinimumWidth(300);
    m_savePath->setEnabled(false);
    m_savePath->setReadOnly(true);
    m_savePath->setContextMenuPolicy(Qt::NoContextMenu);
    bottomLayout->addWidget(m_savePath);
    m_save = Button("toolButtonSave", tr("Save"), bottom);
    m_cancel = Button("toolButtonCancel", tr("Cancel"), bottom);
    bottomLayout->addWidget(m_save);
    bottomLayout->addWidget(m_cancel);

    auto* info = new QWidget(this);
    info->setGeometry(510, 50, 201, 271);
    auto* grid = new QGridLayout(info);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(0, 0, 0, 0);
    m_captureWnd = InfoLabel("labelCaptureWnd", tr("Channel"), info);
    grid->addWidget(m_captureWnd, 0, 0, 1, 2);
    // The address of the member label travels in the row, so that one loop can create the labels
    // and store them in m_deviceName and the others.
    struct Row {
        const char* name;
        const char* text;
        const char* valueName;
        QLabel** value;
        QString initial;
    };
    // QT_TR_NOOP marks the captions for translation but leaves them plain char pointers; tr() in
    // the loop looks the translation up.
    const Row rows[] = {
        {"label_11", QT_TR_NOOP("Device:"), "labelDeviceName", &m_deviceName, kNoValue},
        {"label_13", QT_TR_NOOP("CloudID:"), "labelChannel", &m_cloudId, kNoValue},
        {"label", QT_TR_NOOP("Time:"), "labelDateTime", &m_dateTime, kNoValue},
        {"label_3", QT_TR_NOOP("Format:"), "labelFormat", &m_format, tr("BMP")},
        {"label_5", QT_TR_NOOP("Size:"), "labelSize", &m_size, kNoValue},
    };
    int row = 1;
    int labelWidth = 0;
    for (const Row& r : rows) {
        QLabel* label = InfoLabel(r.name, tr(r.text), info);
        labelWidth = std::max(labelWidth, label->sizeHint().width());
        grid->addWidget(label, row, 0);
        *r.value = InfoLabel(r.valueName, r.initial, info);
        grid->addWidget(*r.value, row, 1);
        ++row;
    }
    // 201 wide, wider (with the dialog) where this platform's font would cut the time.
    const int timeWidth = m_dateTime->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00,00:00:00"));
    // Caption, gap, time and 4 spare pixels: a 60 pixel caption and a 150 pixel time give 60 + 6 +
    // 150 + 4 = 220, above the floor of 201.
    const int infoWidth = std::max(201, labelWidth + grid->horizontalSpacing() + timeWidth + 4);
    info->setGeometry(510, 50, infoWidth, 271);
    // 510 is the panel's left edge and 20 its right margin. A panel of 201 gives exactly 731; one
    // of 220 makes the dialog 750 wide.
    setFixedSize(std::max(731, 510 + infoWidth + 20), 460);
}

void CCaptureDialog::setCaptureInfo(int32_t device, int, int channel, const QString& file)
{
    Tessel_DeviceInfo record;
    // The result of the call below is not checked and two fields are read either way, so the
    // record must not hold stack leftovers.
    std::memset(&record, 0, sizeof record);
    Tessel_Client_GetDeviceInfo(device, &record);
    // Channels count from 0 in the code and from 1 on screen: channel 0 reads "Channel1:" in
    // English.
    m_captureWnd->setText(tr("Channel") + QStringLiteral("%1:").arg(channel + 1));
    m_deviceName->setText(FixedFieldText(record.DevName));
    m_cloudId->setText(FixedFieldText(record.Clound));

    m_file = file;
    // "/cap/a.bmp" splits into the title "a.bmp" and the folder "/cap". Without a slash the index
    // is -1, so mid(0) takes the whole name and the folder stays empty.
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    m_groupBoxPic->setTitle(file.mid(slash + 1));
    m_savePath->setText(slash < 0 ? QString() : file.left(slash));
    // An empty name skips load(), so this reset is what drops the previous picture in that case.
    m_image = QImage();
    m_loaded = !file.isEmpty() && m_image.load(file);
    if (!m_loaded) {
        // A picture that does not load shows nothing of an earlier one.
        m_picture->clear();
        m_dateTime->setText(kNoValue);
        m_format->setText(kNoValue);
        m_size->setText(kNoValue);
        return;
    }
    m_dateTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    // The format comes from the path's text, not from the image data. BMP is tested first and wins
    // if several match.
    if (file.contains(QLatin1String("bmp")) || file.contains(QLatin1String("BMP")))
        m_format->setText(QStringLiteral("BMP"));
    else if (file.contains(QLatin1String("jpg")) || file.contains(QLatin1String("jpeg")))
        m_format->setText(QStringLiteral("JPG"));
    else if (file.contains(QLatin1String("png")))
        m_format->setText(QStringLiteral("PNG"));
    m_size->setText(QStringLiteral("%1*%2").arg(m_image.width()).arg(m_image.height()));
    // A visible dialog gets no new show event, so the scaling is started by hand; null tells
    // showEvent to leave out the base class call.
    if (isVisible())
        showEvent(nullptr);
}

void CCaptureDialog::showEvent(QShowEvent* event)
{
    if (event)
        QDialog::showEvent(event);
    // A null image has width 0, so this test also protects the division below.
    if (m_image.isNull() || !m_loaded)
        return;
    const int w = m_picture->width();
    // The height follows the picture's own proportions: 1920 x 1080 in a label 471 wide gives
    // 0.5625 * 471 = 264.9, cut to 264. The label is then fixed at that size, so a later picture
    // is scaled to the same width.
    const int h = int(double(m_image.height()) / m_image.width() * w);
    m_picture->setFixedSize(w, h);
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Writes nothing: the snapshot is already on disk, and accepting just tells the caller to keep it.
void CCaptureDialog::onSavePicure()
{
    accept();
}

void CCaptureDialog::onCancel()
{
    close();
}

void CCaptureDialog::onBrowseSavePath()
{
    // A cancelled folder dialog returns an empty string, and the shown path then stays. m_file is
    // not touched by a new choice.
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), m_savePath->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!folder.isEmpty())
        m_savePath->setText(folder);
}

QString CCaptureDialog::captureFolder()
{
    char folder[256] = {};
    // Any result but 1 becomes an empty string, which removeDroppedSnapshot refuses as a folder.
    if (Tessel_Client_SetCapturePath(folder, 0) != 1)
        return QString();
    // The length is bounded by the buffer, so a path that fills all 256 bytes without a terminator
    // is not read past its end.
    return QString::fromLocal8Bit(folder, int(qstrnlen(folder, sizeof folder)));
}

bool CCaptureDialog::removeDroppedSnapshot(const QString& file, const QString& captureFolder)
{
    // The suffix test is case-sensitive: "a.BMP" is refused.
    if (file.isEmpty() || captureFolder.isEmpty() || !file.endsWith(QLatin1String(".bmp")))
        return false;
    const QFileInfo info(file);
    // Links are refused before the path is resolved, since afterwards the canonical path would
    // name the link's target.
    if (info.isSymLink() || !info.isFile())
        return false;
    // canonicalFilePath resolves links and ".." parts and returns an empty string for a path that
    // does not exist, hence the empty tests below.
    const QString folder = QFileInfo(captureFolder).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps sibling folders out: with "/cap" as the folder, "/cap2/a.bmp" does not
    // start with "/cap/".
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
        return false;
    return QFile::remove(canonical);
}
